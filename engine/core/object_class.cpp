// The methods of the class Object: what every object can do unless its class says otherwise.
#include <zavkl/sha1.h>
#include <zavkl/signal.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <zavxx/text.hpp>

#include "engine/core/model.hpp"
#include "engine/core/package.hpp"
#include "engine/dispatch/lookup.hpp"
#include "engine/upcalls.hpp"

namespace zav {

Error init_object(Call&) {
    return {};
}

namespace {

Error release_contents(Call& call) {
    obj_deldata_func(call.self().object());
    return {};
}

// ---- Identity

Error class_of(Call& call) {
    Object* klass = living(call.self().object()->klass);
    return klass ? call.answer(Value::of(klass)) : call.answer_nil();
}

Error id(Call& call) {
    return call.answer<Integer>(static_cast<int64_t>(zav_obj_id(call.self().object())));
}

// An unboxed operand is a new object, so it is not the receiver.
Result<bool> operand_is_self(Call& call) {
    Value& other = *ZAV_TRY(call.operand());
    return other.kind() == Kind::Object && other.object() == call.self().object();
}

// The variant is the answer for the same object.
Error equality(Call& call) {
    return call.answer_boolean(ZAV_TRY(operand_is_self(call)) == call.variant<bool>());
}

Error compare(Call& call) {
    return ZAV_TRY(operand_is_self(call)) ? call.answer(Value::of(ZavIntZeroObject)) : call.answer_nil();
}

// ---- Texts

std::string_view class_name_or_empty(Object* object) {
    return living(object->klass) ? class_name_of(object) : "";
}

Error describe(Call& call) {
    Object* self = expose(call.self().object());
    Text text;
    text.append('<');
    text.append(class_name_or_empty(self));
    text.appendf(":%s>", self == ZavMainObject ? "MainObject" : AddressName(self).text);
    return call.answer_text(text.view());
}

Error inspect(Call& call) {
    static const Name kToS = intern("to_s");
    Value result;
    ZAV_TRY(send(call.self(), kToS, {}, result));
    return call.answer(std::move(result));
}

// The text of a value is tested for deletion afterwards, unless it is that very value.
void print_line(Value text, Value& source) {
    print_string(text);
    print("\n");
    if (text.object() != source.object()) test_when_dropped(text.object());
}

Error print_self(Call& call) {
    print_line(ZAV_TRY(to_s(call.self())), call.self());
    return call.answer_nil();
}

void add_to_digest(zavkl_sha1_ctx_t& context, std::string_view bytes) {
    while (!bytes.empty()) {
        const std::string_view piece = bytes.substr(0, INT_MAX);
        zavkl_sha1_update(piece.data(), static_cast<uint32_t>(piece.size()), &context);
        bytes.remove_prefix(piece.size());
    }
}

Error hash(Call& call) {
    Value description = ZAV_TRY(to_s(call.self()));
    zavkl_sha1_ctx_t context;
    zavkl_sha1_init(&context);
    add_to_digest(context, class_name_or_empty(call.self().object()));
    add_to_digest(context, ZAV_TRY(text_of(description)));

    uint8_t digest[ZAVKL_SHA1_DIGEST_SIZE];
    zavkl_sha1_final(digest, &context);
    Text digits;
    for (const uint8_t byte : digest) digits.appendf("%02x", byte);
    return call.answer_text(digits.view());
}

// ---- Listings

Error answer_symbols(Call& call, const std::vector<Name>& names) {
    std::vector<Value> symbols;
    for (const Name name : names) symbols.push_back(ZAV_TRY(make_symbol(name->text)));
    return call.answer(make_array(symbols));
}

Error instance_variables(Call& call) {
    return answer_symbols(call, call.self().object()->variables.names());
}

Error object_methods(Call& call) {
    const Rare* rare = call.self().object()->rare;
    return answer_symbols(call, rare ? rare->own.methods.names() : std::vector<Name>());
}

Error methods(Call& call) {
    std::vector<Name> names;
    for (const Level& level : lookup_order(call.self().object())) {
        for (const Name name : level.methods->names()) names.push_back(name);
    }
    return answer_symbols(call, names);
}

// ---- Debugging aids

Error signals(Call& call) {
    flush_output();
    zavkl_obj_print_signals(call.self().object(), stderr);
    return call.answer_nil();
}

void dump_chain(const zav_ast_t* node, int indent) {
    for (; node; node = node->child1) {
        const int letter = node->type <= UCHAR_MAX && std::isprint(node->type) ? node->type : ' ';
        std::printf("%*s nodetype=%d (%c)\n", indent, "", node->type, letter);
        std::printf("%*s flags=%d\n", indent, "", node->flags);
        std::printf("%*s obj=%p\n", indent, "", node->value);
        std::printf("%*s r=%p\n", indent, "", static_cast<void*>(node->child2));
        dump_chain(node->child2, indent + 1);
        std::printf("\n");
    }
}

// A failure of "to_s" is shown and stops nothing, but an exception that it raises travels on.
Error print_argument(size_t index, Argument& argument) {
    Result<Value> text = to_s(argument.value);
    if (const Error error = text.error()) {
        if (!passing_exception(error).is_nothing()) return error;
        print_error(error);
        return {};
    }
    Text label;
    label.appendf("Argument %zu (%s): ", index, argument.name ? argument.name->c_str() : " ");
    print(label.view());
    print_line(std::move(text.value()), argument.value);
    return {};
}

Error argstest(Call& call) {
    flush_output();
    dump_chain(to_argument_chain(call.arguments(), call.pool()), 0);
    std::printf("Number of arguments: %zu\n", call.count());
    std::fflush(stdout);
    for (size_t i = 0; i < call.count(); ++i) ZAV_TRY(print_argument(i, call.arguments()[i]));
    return call.answer_nil();
}

constexpr Method kMethods[] = {
    {"init", init_object, kLifecycle},
    {"fini", release_contents, kLifecycle},
    {"class", class_of},
    {"to_s", describe},
    {"id", id},
    {"inspect", inspect},
    {"print", print_self},
    {"==", equality, 0, true},
    {"!=", equality, 0, false},
    {"<=>", compare},
    {"hash", hash},
    {"instance_variables", instance_variables},
    {"object_methods", object_methods},
    {"methods", methods},
    {"signals", signals},
    {"argstest", argstest},
    {"set_model_params", set_model_params},
    {"set_model_methods", set_model_methods},
    {"del_model", del_model},
    {"calc_model", calc_model},
};

}  // namespace
}  // namespace zav

zavkl_error_t* zav_objc_engine_init(apr_pool_t*) {
    return zav::add_methods(ZavObjectClass, zav::kMethods).wrap("Cannot initialize Object class.");
}
