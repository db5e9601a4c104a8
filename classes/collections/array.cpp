// The class Array. Its methods call back into scripts for the elements, so each loop reads the length
// anew: an element's "to_s" or "<=>" may change the very Array.
#include "classes/collections/array.hpp"

#include <zav/class.h>
#include <zav/comparable.h>

#include <algorithm>
#include <cstdarg>

#include "classes/comparable.hpp"
#include "classes/numbers/exact.hpp"
#include "classes/text/string.hpp"
#include "engine/native/call.hpp"

// Puts script methods and a C interface over the cells that ArrayData keeps. A script call arrives
// through the method table, fetches the receiver's ArrayData and answers through its Call; C
// callers reach the same data through require<Array>(). Both ways of storing at an index meet in
// set_element(), and the creation functions lead through make_array() to filled_array().
// ZavArrayClass is shared by them all: it is null until zav_arr_engine_init() has defined the
// class, which must happen before zav_arr_engine_init2() and before the first Array is made.
zavkl_obj_t* ZavArrayClass = nullptr;

namespace zav {
namespace {

constexpr const char* kCannotInsert = "Cannot insert object into array.";

// Replaces an element that exists and never lengthens the Array: with 3 elements, index 2 is the
// last one accepted. The index is tested before the cell is made, so a refusal leaves the Array
// untouched.
Error set_element(Object* array, size_t index, Object* element) {
    ArrayData* elements = ZAV_TRY(require<Array>(array));
    if (index >= elements->cells().size())
        return failf(0, "No element with index %zu", index).wrap(kCannotInsert);
    elements->replace(array, index, Cell::hold(element));
    return {};
}

Error append_text(Value& string, std::string_view text) {
    ZAV_TRY(require<String>(string.object()))->append(text);
    return {};
}

// Builds the text for both "to_s" and "inspect", which differ only in the method asked of each
// element. An empty Array gives "[]", and the first element that fails ends the whole call with
// its error.
Error describe(Call& call, Name method) {
    static const Name kAppend = intern("<<");
    ArrayData& elements = *ZAV_TRY(call.receiver<Array>());
    Value string = ZAV_TRY(make_string("["));
    for (size_t i = 0; i < elements.cells().size(); ++i) {
        Value element = elements.at(i);
        Value text = ZAV_TRY(apply(element, method));
        // The separator goes in front of every element but the first, so no trailing one has to be
        // removed if the Array shrinks during the loop: 1 and 2 give "[1, 2]".
        if (i > 0) ZAV_TRY(append_text(string, ", "));
        // The text is added by calling "<<" as a script would, and its answer becomes the string
        // that the next round extends.
        string = ZAV_TRY(apply(string, kAppend, std::move(text)));
    }
    ZAV_TRY(append_text(string, "]"));
    return call.answer(std::move(string));
}

Error to_s(Call& call) {
    static const Name kToS = intern("to_s");
    return describe(call, kToS);
}

Error inspect(Call& call) {
    static const Name kInspect = intern("inspect");
    return describe(call, kInspect);
}

Error append(Call& call) {
    ArrayData& elements = *ZAV_TRY(call.receiver<Array>());
    ZAV_TRY(elements.append(call.self().object(), std::move(*ZAV_TRY(call.operand()))));
    // Answering the Array itself lets appends be chained, as in a << 1 << 2.
    return call.answer_self();
}

Error get(Call& call) {
    static constexpr zav_argdef_t kArguments[] = {
        {nullptr, {ZAV_DTYPE_INTEGER}, ZAV_ARG_REQUIRED | ZAV_ARG_REPEAT}};
    constexpr const char* kContext = "Cannot get array element(s).";
    ArrayData& elements = *ZAV_TRY(call.receiver<Array>());
    ZAV_TRY(call.match(kArguments), kContext);

    // A position past the end gives nil, not an error. A negative index turns into a huge size_t
    // and so ends up there too.
    const auto element_for = [&](size_t argument) -> Result<Value> {
        const size_t index = *call.argument<Integer>(argument);
        if (index < elements.cells().size()) return elements.at(index);
        return fresh(Kind::Nil).wrap(kContext);
    };
    // One index answers the bare element, several answer a list: on [10, 20], index 1 gives 20,
    // while 1 and 5 give 20 and nil.
    if (call.count() == 1) return call.answer(element_for(0));
    std::vector<Value> values;
    for (size_t i = 0; i < call.count(); ++i) values.push_back(ZAV_TRY(element_for(i)));
    return call.answer(Value::list(std::move(values)));
}

Error set(Call& call) {
    static constexpr zav_argdef_t kArguments[] = {
        {nullptr, {ZAV_DTYPE_INTEGER}, ZAV_ARG_REQUIRED},
        {nullptr, {ZAV_ARG_ANY_TYPE}, ZAV_ARG_REQUIRED | ZAV_ARG_REPEAT},
    };
    constexpr const char* kContext = "Cannot set array element.";
    ZAV_TRY(call.receiver<Array>());
    const auto [given_index, last] = ZAV_TRY(call.match(kArguments), kContext);
    const size_t index = *given_index->as<Integer>();

    // The count includes the index, so 2 means a single value, which is stored as it is.
    if (call.count() == 2) {
        ZAV_TRY(set_element(call.self().object(), index, last->object()), kContext);
        return call.answer(last->share());
    }
    std::vector<Value> values;
    for (Argument& argument : call.arguments().subspan(1)) values.push_back(std::move(argument.value));
    Value list = Value::list(std::move(values));
    // Several values become one new Array in the one position: storing 7 and 8 at index 0 of [1,
    // 2] leaves [[7, 8], 2]. The length stays the same, and the call answers the list of values,
    // not the new Array.
    Value array = ZAV_TRY(make_array(list.share().values()), kContext);
    ZAV_TRY(set_element(call.self().object(), index, array.object()), kContext);
    return call.answer(std::move(list));
}

Error splat(Call& call) {
    ArrayData& elements = *ZAV_TRY(call.receiver<Array>());
    std::vector<Value> values;
    values.reserve(elements.cells().size());
    for (size_t i = 0; i < elements.cells().size(); ++i) values.push_back(elements.at(i));
    return call.answer(Value::list(std::move(values)));
}

Error compare(Call& call) {
    static const Name kCompare = intern("<=>");
    ArrayData& mine = *ZAV_TRY(call.receiver<Array>());
    ArrayData* theirs = ZAV_TRY(call.operand())->as<Array>();
    if (!theirs) return call.answer_nil();

    size_t i = 0;
    for (; i < mine.cells().size() && i < theirs->cells().size(); ++i) {
        // Two numbers are ordered here without a method call; only when this gives no order is
        // "<=>" asked of the element.
        if (const auto order = order_of_numbers(mine.cells()[i].glimpse(), theirs->cells()[i].glimpse())) {
            if (*order != 0) return call.answer<Integer>(*order);
            continue;
        }
        Value element = mine.at(i);
        Value answer = ZAV_TRY(apply(element, kCompare, theirs->at(i)));
        // The first unequal pair decides, and its own answer is passed on unchanged.
        if (ZAV_TRY(ordering_in(answer)) != 0) return call.answer(std::move(answer));
    }
    // With all shared positions equal, the longer Array is the greater: for [1, 2] against [1, 2,
    // 3], i stops at 2 and 0 - 1 gives -1. Equal lengths give 0.
    return call.answer<Integer>((i < mine.cells().size()) - (i < theirs->cells().size()));
}

Error count(Call& call) {
    return call.answer<Integer>(ZAV_TRY(call.receiver<Array>())->cells().size());
}

constexpr Method kMethods[] = {
    {"init", init<Array>, kLifecycle},
    {"fini", fini<Array>, kLifecycle},
    {"to_s", to_s},
    {"inspect", inspect},
    {"<<", append},
    {"[]", get},
    {"[]=", set},
    {"*@", splat},
    {"to_fv", array_to_fvector},
    {"to_iv", array_to_ivector},
    {"to_fm", array_to_fmatrix},
    {"<=>", compare},
    {"count", count},
};

// A new Array of `count` elements, the values that `next(i)` gives, made at its final size. While the
// shortcuts hold, nobody has seen it before it is full: its "init" is the built-in one.
template <typename Next>
Result<Value> filled_array(size_t count, Next next) {
    if (!runtime.shortcuts) {
        Value array = ZAV_TRY(make_empty<Array>());
        ArrayData& elements = *ZAV_TRY(require<Array>(array.object()));
        ZAV_TRY(elements.reserve(count));
        for (size_t i = 0; i < count; ++i) ZAV_TRY(elements.append(array.object(), next(i)));
        return array;
    }
    // What make_empty() does, keeping the data that it attaches.
    Value array = allocate(Array::klass());
    ArrayData& elements = *ZAV_TRY(attach<Array>(array.object()));
    // append_unseen() does not test for room, so the full capacity must be reserved before the
    // loop.
    ZAV_TRY(elements.reserve(count));
    for (size_t i = 0; i < count; ++i) elements.append_unseen(next(i));
    return array;
}

Error deliver_array(Creation& creation, std::vector<Borrowed> loans) {
    std::vector<Value> values;
    for (Borrowed& loan : loans) values.push_back(std::move(loan.value()));
    return creation.deliver(make_array(values));
}

}  // namespace

// The values are moved out, so the caller's span is used up afterwards.
Result<Value> make_array(std::span<Value> values) {
    return filled_array(values.size(), [&](size_t i) { return std::move(values[i]); });
}

Result<Value> make_array_from(Arguments arguments) {
    return filled_array(arguments.size(), [&](size_t i) { return std::move(arguments[i].value); });
}

Result<Value> make_array_taking(std::span<Cell> cells) {
    if (cells.size() <= ArrayData::kFewCells) {
        Cell* room = cells.empty() ? nullptr : ArrayData::take_few_cells();
        std::ranges::copy(cells, room);
        return make_array_of_few(room, cells.size());
    }
    Object* made = new_object(as_object(Array::klass()));
    ArrayData& elements = *attach_to_new<Array>(made);
    Value array = Value::of(made);
    // Cells are copied only once room has been reserved, so on failure the new Array dies empty
    // and the caller's cells still have their holds.
    ZAV_TRY(elements.take_unseen(cells));
    return array;
}

bool is_builtin_splat(const Function* function) {
    // Compares the function's address, so a "*@" that a script defines does not match; null gives
    // false.
    return function && function->builtin == splat;
}

}  // namespace zav

using namespace zav;

zavkl_error_t* zav_arr_engine_init(apr_pool_t*) {
    constexpr const char* kContext = "Cannot initialize Array class engine.";
    ZAV_TRY(register_type(Array::kType, "array"), kContext);
    return define_class(&ZavArrayClass, "Array", ZavObjectClass, kMethods).wrap(kContext);
}

// Adds the Comparable package to the class, for which the table's "<=>" supplies the ordering.
zavkl_error_t* zav_arr_engine_init2(apr_pool_t*) {
    return Error(zav_class_append_package(ZavArrayClass, ZavComparablePackage))
        .wrap("Cannot initialize Array class.");
}

// The elements follow `temporary` and end with a null pointer, without which va_arg would read
// past them. A null directly after `temporary` makes an empty Array.
zavkl_error_t* zav_arr_instance_create(zavkl_obj_t** out, uint32_t flags, zav_parser_t* parser,
                                       apr_pool_t* pool, apr_pool_t* temporary, ...) {
    Creation creation(out, flags, parser, pool);
    std::vector<Borrowed> elements;
    va_list arguments;
    va_start(arguments, temporary);
    while (auto* element = va_arg(arguments, zavkl_obj_t*)) elements.emplace_back(element);
    va_end(arguments);
    return deliver_array(creation, std::move(elements));
}

zavkl_error_t* zav_arr_instance_create_args(zavkl_obj_t** out, zav_ast_t* values, uint32_t flags,
                                            zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    Creation creation(out, flags, parser, pool);
    std::vector<Borrowed> elements;
    for (const zav_ast_t* node : in_source_order(values))
        elements.emplace_back(static_cast<zavkl_obj_t*>(node->value));
    return deliver_array(creation, std::move(elements));
}

zavkl_error_t* zav_arr_insert_object(zavkl_obj_t* array, zavkl_obj_t* element, size_t index) {
    ArrayData& elements = *ZAV_TRY(require<Array>(array));
    // cells() also drops dead cells, which insert() does not do itself, so the size has to be read
    // through it first.
    const size_t size = elements.cells().size();
    // Index 0 is accepted even for an empty Array, and SIZE_MAX means the end. With 3 elements, 1
    // inserts before the second, SIZE_MAX is cut to 3 and appends, and 3 itself is refused.
    if (index != 0 && index != SIZE_MAX && index >= size) {
        return failf(0, "There is no array element with index %zu", index).wrap(kCannotInsert);
    }
    return elements.insert(as_object(array), std::min(index, size), std::move(Borrowed(element).value()));
}

zavkl_error_t* zav_arr_set_object(zavkl_obj_t* array, zavkl_obj_t* element, size_t index) {
    return set_element(as_object(array), index, as_object(element));
}

zavkl_error_t* zav_arr_count(zavkl_obj_t* array, size_t* count) {
    *count = ZAV_TRY(require<Array>(array))->cells().size();
    return nullptr;
}

// Writes at most `capacity` pointers and does not report how many; entries of `out` beyond the
// Array's length stay as they were. zav_arr_count() gives the size to allow for.
zavkl_error_t* zav_arr_objects(zavkl_obj_t* array, zavkl_obj_t** out, size_t capacity) {
    const std::span<Cell> cells = ZAV_TRY(require<Array>(array))->cells();
    for (Cell& cell : cells.first(std::min(cells.size(), capacity))) *out++ = cell.object();
    return nullptr;
}

zavkl_error_t* zav_arr_walk(zavkl_obj_t* array, zav_arr_walk_fn visit, void* a, void* b, void* c) {
    ArrayData& elements = *ZAV_TRY(require<Array>(array));
    const Borrowed walked(array);
    zavkl_error_t* errors = nullptr;
    for (size_t i = 0; i < elements.cells().size(); ++i) {
        // A failing visit does not stop the walk: its error is joined to the earlier ones, and the
        // caller gets them all at the end, or null if there were none.
        errors = zavkl_error_compose_create(visit(elements.cells()[i].object(), a, b, c), errors);
    }
    return errors;
}
