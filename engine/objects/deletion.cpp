// When and how objects die.
//
// An object whose last holder lets go with a test is deleted at once, or as soon as it is no longer
// pinned. One that loses its holders without a test, or never had any, goes on the unheld list, which the
// end of a line and each loop iteration sweep: a sweep costs the garbage it finds, not the live heap. A
// temporary whose death nobody could observe skips the list and is freed when it is dropped.
#include <zav/biginteger.h>
#include <zav/config.h>
#include <zav/errors.h>
#include <zav/special.h>
#include <zavkl/log.h>
#include <zavkl/signal.h>

#include <algorithm>
#include <cstdio>

#include "engine/core/exception.hpp"
#include "engine/core/package.hpp"
#include "engine/dispatch/function.hpp"
#include "engine/dispatch/lookup.hpp"
#include "engine/objects/heap.hpp"
#include "engine/objects/variable.hpp"
#include "engine/upcalls.hpp"

namespace zav {
namespace {

// ---- The unheld list, in no particular order. An object that is held again stays until a sweep sees it.

std::vector<Object*> unheld;
bool loop_signal_has_listeners = false;

void list_as_unheld(Object* object) {
    if (object->unheld_place || (object->flags & ZAV_OBJ_KEEP)) return;
    unheld.push_back(object);
    object->unheld_place = static_cast<uint32_t>(unheld.size());
    runtime.loop_signal_due = true;
}

void unlist(Object* object) {
    if (!object->unheld_place) return;
    Object* last = unheld.back();
    unheld[object->unheld_place - 1] = last;
    last->unheld_place = object->unheld_place;
    object->unheld_place = 0;
    unheld.pop_back();
}

bool meets_test(const Object* object) {
    return object->uses <= 0 && !(object->flags & ZAV_OBJ_KEEP);
}

// A BigInteger that is nothing but its number. Its class is watched, so while the shortcuts hold it has only
// the built-in "fini", and its death is as unobservable as that of a box; the evaluator makes and drops
// one for almost every step with big numbers, most of them through a holder that lets go with a test.
[[gnu::always_inline]] inline bool is_mere_biginteger(const Object* object) {
    return object->inline_type == ZAV_DTYPE_BIGINTEGER && object->klass == ZavBigIntegerClass &&
           runtime.shortcuts && is_bare(object) && !(object->marks & ~Object::kTestPutOff) &&
           !object->flags && !object->variables.has_storage();
}

// Frees a String that is_mere_string() found. Its record lies in the block, where String's data put it.
[[gnu::always_inline]] inline void free_mere_string(Object* object) {
    data_ops[ZAV_DTYPE_STRING]->destruct(object->payload);
    object->inline_type = 0;
    free_block(object);
}

// A nil, true or false that is nothing more. Their classes are watched as well, so while the shortcuts hold
// they have only the built-in "fini", and such an object dies as unobserved as a box; every variable that
// is given nil and read into another holds one.
[[gnu::always_inline]] inline bool is_mere_constant(const Object* object) {
    const uint32_t flags = object->flags;
    if (!(flags & (ZAV_OBJ_NIL | ZAV_OBJ_TRUE | ZAV_OBJ_FALSE))) [[likely]] {
        return false;
    }
    const zavkl_obj_t* klass = flags == ZAV_OBJ_NIL     ? ZavNilClass
                               : flags == ZAV_OBJ_TRUE  ? ZavTrueClass
                               : flags == ZAV_OBJ_FALSE ? ZavFalseClass
                                                        : nullptr;
    return klass && object->klass == klass && runtime.shortcuts && is_bare(object) &&
           !(object->marks & ~Object::kTestPutOff) && !object->inline_type &&
           !object->variables.has_storage();
}

// Whether the object's built-in data holds nothing that shows when it lets go.
[[gnu::always_inline]] inline bool data_lets_go_unobserved(Object* object) {
    const DataOps* ops = data_ops[object->inline_type];
    bool observed = false;
    if (ops && ops->visit_held) {
        ops->visit_held(zav_obj_get_data(object, object->inline_type),
                        [&](Object* held) { observed |= held && !lets_go_unobserved(held); });
    }
    return !observed;
}

// Built-in data that holds no object, a String's say, with nothing more to it and no "fini" but the
// built-in ones: its death shows nowhere, whenever it comes. What freed_unobserved() finds, told without
// a visit; Strings are made and dropped all the time.
[[gnu::always_inline]] inline bool is_mere_data(Object* object) {
    if (!object->inline_type || !runtime.shortcuts) return false;
    const DataOps* ops = data_ops[object->inline_type];
    return ops && !ops->visit_held && !object->flags && is_bare_holder(object) &&
           !has_foreign_fini_of(object->klass);
}

// Destructs the data of an object that is_mere_data() found, and frees the object. Such an object has
// nothing rare, so its data is the one in or behind its block, with the operations that the test looked
// at: an exception, which a program may make and drop by the thousand, dies so without the general visit
// of the slots. Out of line, so that the commoner roads of the callers keep their registers.
[[gnu::noinline]] void free_mere_data(Object* object) {
    const DataOps* ops = data_ops[object->inline_type];
    void* data = ops->indirect ? *reinterpret_cast<void**>(object->payload) : object->payload;
    if (ops->destruct) ops->destruct(data);
    if (ops->indirect) free_indirect(data, ops->size);
    object->inline_type = 0;
    free_block(object);
}

// Frees the object if that can neither be noticed nor set anything off: if it is nothing but its data,
// has no "fini" but the built-in ones, and its data holds only what lets go unobserved. Data that can tell
// so itself, an Array's, is destructed in the same step, with one look at the elements; other data that
// holds objects is visited first.
[[gnu::always_inline]] inline bool freed_unobserved(Object* object) {
    if (!is_bare_holder(object)) return false;
    const DataOps* ops = data_ops[object->inline_type];
    if (ops && ops->destruct_unobserved) {
        if (has_foreign_fini_of(object->klass) || !ops->destruct_unobserved(object->payload)) return false;
        object->inline_type = 0;
    } else if (data_lets_go_unobserved(object) && !has_foreign_fini_of(object->klass)) {
        destruct_all_data(object);
    } else {
        return false;
    }
    free_block(object);
    return true;
}

// ---- Destruction

// Deletions that set each other off go this deep; the rest wait, pinned, for the outermost to return.
constexpr int kMostNestedDeletions = 200;
int nested_deletions = 0;
uint64_t last_serial_before_deletions = 0;
std::vector<Object*> postponed;

// What the built-in "fini" methods do, in their order: the class's, then Object's.
void empty(Object* object) {
    if (object->marks & Object::kCached) ++runtime.epoch;
    reset_all_data(object);
    obj_deldata_func(object);
}

void mark_dead(Object* object) {
    if (object->uses > 0) ++runtime.deaths_while_held;
    if (object->marks & Object::kCached) ++runtime.epoch;
    unlist(object);
    if (object->rare) forget_foreign_data(object);
    object->marks = Object::kDead;
    object->klass = nullptr;
    object->plain = Kind::None;
}

void free_dead(Object* object) {
    // Code that had the object pinned when it died may have given it more since.
    if (object->extras || object->rare || object->variables.size() > 0) {
        pin(object);
        destroy_object(object);
        --object->pins;
    }
    object->variables.clear();
    destruct_all_data(object);
    delete object->rare;
    free_block(object);
}

// The kernel's side of a destruction, which C code or the end of a pool may also start.
void kernel_cleanup(zavkl_obj_t* handle) {
    Object* object = as_object(handle);
    object->marks |= Object::kDying;
    pin(object);
    empty(object);
}

void kernel_release(zavkl_obj_t* handle) {
    mark_dead(as_object(handle));
    unpin(as_object(handle));
}

// A listener that cannot be served whole is told so, rather than left to miss changes.
zavkl_error_t* kernel_connected(zavkl_obj_t* handle, int32_t signal) {
    Error refused;
    if (signal == static_cast<int32_t>(ZavCheckDelObjSignal)) {
        loop_signal_has_listeners = runtime.loop_signal_due = true;
    } else if (signal == static_cast<int32_t>(ZavObjChanSignal)) {
        for_each_slot(as_object(handle), [&](const DataSlot& slot) {
            if (!refused && slot.ops && slot.ops->listened_to)
                refused = slot.ops->listened_to(slot.data, as_object(handle));
        });
    }
    return refused;
}

// ---- "fini"

Name fini_name() {
    static const Name name = intern("fini");
    return name;
}

// A "fini" that makes an object whose "fini" makes another, and so on, recurses until the stack guard stops
// it. Each level that it unwinds to would make and drop more such objects, each starting the recursion
// again, and so would each of them that is left for a sweep. So once the guard is met in a "fini" that
// another one set off, the objects made since the outermost "fini" began die without their script "fini",
// while it unwinds and, those that it leaves for a sweep or puts off, later too.
int nested_script_finis = 0;
uint64_t last_serial_before_finis = 0;
bool finis_cut_short = false;

// What a script's "fini" raises stops nothing; it is shown and counted as uncaught. In a "fini" that another
// one set off, meeting the stack guard cuts the recursion short, and what the "fini" then raises is the
// recursion's failure, which is shown once it has unwound.
Error run_fini_of(const Found& fini, Value& self) {
    if (stack_exhausted()) {
        Error refused = too_deep();
        if (nested_script_finis == 0) {
            report(refused);
        } else {
            refused.clear();
            finis_cut_short = true;
        }
        return {};
    }

    // Only objects that the deletions themselves make can keep them going for ever. What their "fini" sets
    // off is not postponed past it, so that such a recursion meets the stack guard.
    const bool is_new = self.object()->serial > last_serial_before_deletions;
    const Override count(nested_deletions, is_new ? 0 : nested_deletions);
    const Override began(last_serial_before_deletions, last_serial_before_deletions);
    const Override nested(nested_script_finis, nested_script_finis + 1);
    const uint64_t failures_before = runtime.too_deep_failures;
    Value result;
    Error error = run_method(fini, fini_name(), self, {}, result);
    if (nested_script_finis > 1 && runtime.too_deep_failures != failures_before) {
        finis_cut_short = true;
        error.clear();
        return {};
    }
    ZAV_TRY(error);
    if (result.is_raised()) show_uncaught(result);
    return {};
}

// The objects that a recursion cut short leaves for a sweep, or whose deletion it put off, are its own. It
// tells of its failure once, when it has unwound.
[[gnu::cold]] void end_cut_short_recursion() {
    for (const std::vector<Object*>* list : {&unheld, &postponed}) {
        for (Object* object : *list) {
            if (object->serial > last_serial_before_finis) object->marks |= Object::kFinalised;
        }
    }
    finis_cut_short = false;
    Value failure = Value::fatal(too_deep());
    show_uncaught(failure);
}

Error run_script_fini(const Found& fini, Value& self) {
    if (!runtime.parser) {
        Error error;
        ZAV_TRY(with_own_parser([&] { error = run_script_fini(fini, self); }));
        return error;
    }
    if (nested_script_finis > 0) {
        if (finis_cut_short && self.object()->serial > last_serial_before_finis) return {};
        return run_fini_of(fini, self);
    }
    last_serial_before_finis = heap.last_serial;
    Error error = run_fini_of(fini, self);
    if (finis_cut_short) [[unlikely]] {
        end_cut_short_recursion();
    }
    return error;
}

enum class Finis { All, OfScripts };

Error run_finis(Object* object, Finis which) {
    Value self = Value::of(object);
    std::vector<Found> finis;
    std::vector<Value> pins;  // one "fini" may remove the next
    for (const Level& level : lookup_order(object)) {
        const Found fini = find_in(level, fini_name());
        if (!fini.func) continue;
        finis.push_back(fini);
        pins.push_back(Value::of(fini.func));
        pins.push_back(Value::of(fini.klass));
    }

    for (const Found& fini : finis) {
        Error error;
        if (fini.function && fini.function->script) {
            if (!(object->marks & Object::kFinalised)) error = run_script_fini(fini, self);
        } else if (which == Finis::All && fini.function) {
            Value result;
            error = fini.function->builtin ? run_builtin(*fini.function, self, {}, result)
                                           : run_method(fini, fini_name(), self, {}, result);
        }
        if (error && error->code != static_cast<int32_t>(ZavNoMethodEC)) return error;
        error.clear();
    }
    return {};
}

[[gnu::cold]] void trace_deletion(Object* object) {
    char description[120];
    zav_obj_to_debug_str(object, description, sizeof description);
    flush_output();
    std::fprintf(stderr, "Deleting object: %s\n", description);
    if (ZavMainLog) zavkl_log_printf(ZavMainLog, "Deleting object: %s\n", description);
}

// Whether the object is one that nobody can watch die: no "fini" but the built-in ones, no data but
// the built-in kind, no methods of its own, no kernel object that C code or a listener knows of, and no
// trace. A script object, or a closure that holds the scope it was made in.
[[gnu::always_inline]] inline bool is_plain_but_for_marks(Object* object) {
    return runtime.shortcuts && !ZavDebugObjdel && is_bare(object) && living(object->klass) &&
           !lifecycle_of(object->klass).foreign_fini;
}

bool is_plain(Object* object) {
    return !object->marks && is_plain_but_for_marks(object);
}

// What deleting a plain object comes to: the built-in "fini" methods reset its data and release its
// variables, which may delete further objects, and it dies.
[[gnu::always_inline]] inline void delete_plain(Object* object) {
    object->marks |= Object::kDying;
    pin(object);
    if (object->inline_type) reset_all_data(object);
    object->variables.clear();
    mark_dead(object);
    // Nothing that the released values ran could reach the object, so it is usually as bare as before.
    if (object->pins == 1 && object->uses <= 0 && is_bare(object) && !object->variables.has_storage()) {
        object->pins = 0;
        if (object->inline_type) destruct_all_data(object);
        return free_block(object);
    }
    unpin(object);
}

// Whether a plain instance of a script class that is let go of runs no script itself: no "fini" but the
// built-in ones, nothing of C's. What its death sets off in turn is its own death's affair.
[[gnu::always_inline]] inline bool is_plain_instance(Object* object) {
    return !object->inline_type && !object->flags && !object->marks && is_plain_but_for_marks(object);
}

[[gnu::noinline]] void plain_instance_dropped(Object* object);

// For let_go_quietly(): a String or another value with nothing more to it, or an Array that is no more
// than its data, whose last holder lets go.
[[gnu::noinline]] bool let_go_of_last_value(Object* held) {
    if (is_mere_string(held)) {
        free_mere_string(held);
        return true;
    }
    if (is_mere_data(held)) {
        free_mere_data(held);
        return true;
    }
    const bool quiet = held->inline_type == ZAV_DTYPE_ARRAY ? is_mere_holder(held) : lets_go_unobserved(held);
    if (quiet) release(held);
    return quiet;
}

// Ends a hold on `held` if that can run no script by itself, and says whether it did: the object keeps
// holders or pins, or it dies as a mere value, a plain instance or an Array with nothing more to it;
// each of those tests fails once the shortcuts end. The commonest deaths go straight to where
// last_use_dropped() would lead.
[[gnu::always_inline]] inline bool let_go_quietly(Object* held) {
    if (held->uses > 1 || held->pins > 0) {
        release(held);
    } else if (is_mere_box(held)) {
        free_box(held);
    } else if (is_plain_instance(held)) {
        --held->uses;
        plain_instance_dropped(held);
    } else {
        return let_go_of_last_value(held);
    }
    return true;
}

// For a plain instance whose variables outgrew its block, as those of `P.new()` without an "init" do when
// its methods add them: the class's next instances get room for as many in their blocks, up to the most
// that a block holds. What "init" gives an instance still decides the room where one runs.
[[gnu::noinline]] void remember_room(Object* object) {
    if (!object->variables.has_storage() || object->variables.is_placed()) return;
    Rare* rare = object->klass->rare;
    const uint32_t count = object->variables.size();
    if (rare && count <= kMostInBlock && count > rare->instance_variables) rare->instance_variables = count;
}

// The death of a plain instance that nobody can reach. Its variables usually lie in its block and hold
// what lets go without a script: they are released in one pass, first to last as clear() would, and
// the block is freed; nothing can tell, as nobody can see the object half emptied. The general deletion
// takes over at the first variable whose release could run a script.
void delete_plain_instance(Object* object) {
    if (!ZavDebugVardel && object->variables.release_quietly(let_go_quietly)) return free_block(object);
    remember_room(object);
    delete_plain(object);
}

// Whether a plain object that nobody holds can be deleted now rather than by the next sweep: nothing that it
// holds shows when it lets go, so nothing can tell the two apart. A temporary object with numbers in its
// variables, `Point.new(x, y).norm()`, dies so.
bool goes_unobserved(Object* object) {
    return is_plain(object) && data_lets_go_unobserved(object) &&
           object->variables.holds_only(lets_go_unobserved);
}

// Unpins the deletions that were put off from `first` on, which may put off more.
[[gnu::noinline]] void delete_postponed(size_t first) {
    for (size_t i = first; i < postponed.size(); ++i) unpin(postponed[i]);
    postponed.resize(first);
}

// For an object that meets the test and is not pinned. `kPlain` when the caller has found it a plain
// instance that nobody can reach.
template <bool kPlain = false>
void delete_unheld(Object* object) {
    if (nested_deletions >= kMostNestedDeletions || (nested_deletions > 1 && stack_exhausted())) {
        pin(object);
        object->marks |= Object::kTestPutOff;
        return postponed.push_back(object);
    }

    const bool outermost = nested_deletions++ == 0;
    size_t first_postponed = 0;
    if (outermost) {
        last_serial_before_deletions = heap.last_serial;
        first_postponed = postponed.size();
    }
    if (kPlain) {
        delete_plain_instance(object);
    } else if (is_plain(object)) {
        delete_plain(object);
    } else if (Error error = delete_object(object)) {
        report(error);
    }
    if (outermost && postponed.size() > first_postponed) [[unlikely]] {
        delete_postponed(first_postponed);
    }
    --nested_deletions;
}

// Whether the object, which nobody holds or pins, is plain, has no built-in data and is due for its
// deletion test: an instance of a script class, whose death then needs none of the other tests of
// object_dropped().
[[gnu::always_inline]] inline bool is_plain_instance_due(Object* object) {
    return !object->inline_type && !object->flags && object->marks == Object::kTestPutOff &&
           is_plain_but_for_marks(object);
}

[[gnu::noinline]] void plain_instance_dropped(Object* object) {
    // Without variables it holds nothing and runs nothing: what freed_unobserved() would find.
    if (!object->variables.has_storage()) return free_block(object);
    object->marks = 0;
    delete_unheld<true>(object);
}

// For an object that nobody holds or pins and that is not freed unobserved.
[[gnu::noinline]] void object_kept_or_deleted(Object* object) {
    if (object->dead()) return free_dead(object);
    const bool test_due = object->marks & Object::kTestPutOff;
    object->marks &= ~Object::kTestPutOff;
    if (object->flags & ZAV_OBJ_KEEP) return;
    if (test_due || goes_unobserved(object)) {
        delete_unheld(object);
    } else {
        list_as_unheld(object);
    }
}

// For an object that nobody holds or pins. Neither a dead object nor one that C code keeps is freed
// unobserved. Apart from the rest, the commonest case needs none of its registers and stack.
[[gnu::noinline]] void object_dropped(Object* object) {
    if (freed_unobserved(object)) return;
    object_kept_or_deleted(object);
}

// For a plain instance that nobody ever held, as `Point.new(x, y).norm()` leaves it: one whose variables
// hold only what lets go unobserved dies now, as object_dropped() would find, without its other tests.
[[gnu::noinline]] void plain_temporary_dropped(Object* object) {
    if (object->variables.holds_only(lets_go_unobserved)) return plain_instance_dropped(object);
    object_dropped(object);
}

void sweep_for_signal(zav_parser_t* parser, const zav_parser_t* only_of) {
    const ParserScope scope(parser);
    sweep(only_of);
}

}  // namespace

// Of the data that holds no object, only a String's is counted: the death of other data, a file's say,
// does something that shows, and it keeps the time it had.
bool is_mere_value(const Object* object) {
    return is_mere_string(object) || is_mere_biginteger(object) || is_mere_constant(object) ||
           (object->inline_type == ZAV_DTYPE_STRING && is_mere_data(const_cast<Object*>(object)));
}

Object* expose(Object* object) {
    if (object->uses <= 0 && !object->dead()) list_as_unheld(object);
    return object;
}

void last_pin_dropped(Object* object) {
    if (is_mere_box(object)) return free_box(object);
    if (is_mere_string(object)) return free_mere_string(object);
    if (is_mere_array(object) && data_ops[ZAV_DTYPE_ARRAY]->destruct_unobserved(object->payload)) {
        object->inline_type = 0;
        return free_block(object);
    }
    if (is_mere_biginteger(object)) {
        data_ops[ZAV_DTYPE_BIGINTEGER]->destruct(object->payload);  // its only data, in the block
        object->inline_type = 0;
        return free_block(object);
    }
    if (is_mere_constant(object)) return free_block(object);
    if (is_mere_data(object)) return free_mere_data(object);
    if (is_plain_instance_due(object)) return plain_instance_dropped(object);
    if (is_plain_instance(object)) return plain_temporary_dropped(object);
    // A closure made and dropped in a loop dies here; where its data says that letting go shows, the
    // general test would find no more than that.
    if (is_mere_func(object)) {
        if (!data_ops[ZAV_DTYPE_FUNC]->destruct_unobserved(object->payload)) {
            return object_kept_or_deleted(object);
        }
        object->inline_type = 0;
        return free_block(object);
    }
    object_dropped(object);
}

void last_use_dropped(Object* object) {
    object->marks |= Object::kTestPutOff;
    if (object->pins == 0) last_pin_dropped(object);
}

Error delete_object(Object* object) {
    if (object->marks & (Object::kDying | Object::kDead)) return {};
    const Value pinned = Value::of(object);
    if (ZavDebugObjdel) trace_deletion(object);

    object->marks |= Object::kDying;
    if (has_foreign_fini(object)) {
        if (Error error = run_finis(object, Finis::All)) {
            object->marks &= ~(Object::kDying | Object::kTestPutOff);
            expose(object);
            return error;
        }
    }
    destroy_object(object);
    return {};
}

void destroy_object(Object* object) {
    object->marks |= Object::kDying;
    empty(object);
    if (object->extras) {
        zavkl_obj_destroy(object);
    } else {
        mark_dead(object);
    }
}

void run_script_finis(Object* object) {
    if (object->marks & (Object::kDying | Object::kDead | Object::kFinalised)) return;
    if (has_foreign_fini(object)) report(run_finis(object, Finis::OfScripts));
    object->marks |= Object::kFinalised;
}

void sweep(const zav_parser_t* only_of) {
    // The garbage is pinned before any of it is deleted, because one deletion may set off another.
    static std::vector<Object*> spare;
    std::vector<Object*> garbage = std::move(spare);
    for (size_t i = unheld.size(); i-- > 0;) {
        Object* object = unheld[i];
        if (meets_test(object) && only_of && object->parser_id != only_of->id) continue;
        unlist(object);
        if (!meets_test(object)) continue;
        pin(object);
        garbage.push_back(object);
    }
    runtime.loop_signal_due = loop_signal_has_listeners || !unheld.empty();

    std::ranges::sort(garbage, {}, &Object::serial);
    for (Object* object : garbage) {
        const bool traced = ZavDebugObjdel && object->pins == 1 && meets_test(object);
        const auto address = reinterpret_cast<uintptr_t>(object);
        test_when_dropped(object);
        unpin(object);
        if (traced) {
            flush_output();
            std::fprintf(stderr,
                         only_of ? "Object %p has been deleted by CYCLEEND signal.\n"
                                 : "Object %p has been deleted by CHECKDEL signal.\n",
                         reinterpret_cast<void*>(address));
        }
    }
    garbage.clear();
    spare = std::move(garbage);
}

void start_heap() {
    heap.kind = {ZavObjectsPool, static_cast<int32_t>(ZavObjChanSignal), kernel_cleanup, kernel_release,
                 kernel_connected};
}

Error connect_loop_sweep() {
    ZAV_TRY(zavkl_obj_add_signal(ZavMainObject, ZavCheckDelObjSignal));
    ZAV_TRY(zavkl_obj_connect(ZavMainObject, ZavCheckDelObjSignal, ZavMainObject, zav_obj_checkdelobj_slot,
                              nullptr));
    loop_signal_has_listeners = false;
    return {};
}

void stop_heap() {
    // Pinned for good, nothing is deleted or freed behind this function's back.
    std::vector<Object*> objects;
    for_each_block([&](void* block) {
        auto* object = static_cast<Object*>(block);
        if (object->serial == 0) return;
        pin(object);
        objects.push_back(object);
    });
    destroy_free_variables();
    for (Object* object : objects) destroy_object(object);
    apr_pool_destroy(std::exchange(ZavObjectsPool, nullptr));
    for (Object* object : objects) destruct_all_data(object);
    for (Object* object : objects) free_dead(object);

    heap.spare_scopes = nullptr;
    heap.spare_boxes = nullptr;
    heap.spare_box_count = 0;
    for_each_kind_of_block([](auto& blocks) { blocks.free_all(); });
    Table::free_spare_storage();
    unheld.clear();
}

}  // namespace zav

using namespace zav;

void zav_obj_inc_used(zavkl_obj_t* object) {
    ++as_object(object)->uses;
}

void zav_obj_dec_used(zavkl_obj_t* handle) {
    Object* object = as_object(handle);
    --object->uses;
    // A dead object's block stays for the deletion test that usually follows.
    expose(object);
}

int zav_obj_checkdel(zavkl_obj_t* handle, int, zav_parser_t* parser) {
    Object* object = as_object(handle);
    if (!meets_test(object)) return 0;
    const ParserScope scope(parser);
    last_use_dropped(object);
    return 1;
}

zavkl_error_t* zav_obj_delete(zavkl_obj_t* object, zav_parser_t* parser) {
    const ParserScope scope(parser);
    if (as_object(object)->uses > 0) trace_forgotten_values();
    return delete_object(as_object(object));
}

void obj_deldata_func(zavkl_obj_t* handle) {
    Object* object = as_object(handle);
    object->variables.clear();
    if (object->rare) clear_behaviour(object->rare->own, object);
}

void zav_obj_checkdelobj_slot(zavkl_obj_t*, int32_t, void*, void*, void* parser) {
    sweep_for_signal(static_cast<zav_parser_t*>(parser), nullptr);
}

void zav_obj_cycleend_slot(zavkl_obj_t*, int32_t, void*, void*, void* data) {
    auto* parser = static_cast<zav_parser_t*>(data);
    if (parser) sweep_for_signal(parser, parser);
}
