// Group: a numbered set of Floats. Each member is kept with its constraint, its relation to the first member
// at the time it was added. A member that is destroyed keeps its place here, and reads as absent.

#include <zav/group.h>

#include <algorithm>
#include <zavxx/text.hpp>

#include "classes/vectors/element_format.hpp"
#include "engine/native/call.hpp"

// Keeps Floats together with the difference or ratio each had to a reference when it joined. Both
// the script's "add" and C callers go through zav_group_add_object, which measures the newcomer
// with constraint_of before storing it. "inspect" and "print" work from present(), so they see
// current values and pass over members that are gone, while a stored constraint is not computed
// again.
zavkl_obj_t* ZavGroupClass;

using namespace zav;

namespace {

struct Member {
    Held object;
    double constraint;

    // Null when the member is gone, or is a Float no longer.
    const double* value() const { return object.get() ? data_of<Float>(object.get()) : nullptr; }
};

struct Group {
    struct Data : zav_group_t {
        Data() : zav_group_t{.number = 0, .kind = ZAV_GROUP_DIFF} {}

        // The pointers lead into `members`, so adding a member may leave them dangling; use the
        // list before the group changes. A Float that holds 0 is still listed, as the test is on
        // the pointer and not on the number.
        std::vector<const Member*> present() const {
            std::vector<const Member*> found;
            for (const Member& member : members) {
                if (member.value()) found.push_back(&member);
            }
            return found;
        }
        void reset() { reset_data(members); }
        void visit_held(const Visitor& visit) const {
            for (const Member* member : present()) visit(member->object.get());
        }

        std::vector<Member> members;
    };
    static constexpr uint32_t kType = ZAV_DTYPE_GROUP;
};

Result<Value> make_group(uint32_t number) {
    constexpr const char* kContext = "Cannot create group.";
    Value group = ZAV_TRY(instantiate(ZavGroupClass), kContext);
    ZAV_TRY(require<Group>(group.object()), kContext)->number = number;
    return group;
}

// The reference is the earliest member still present, so once the first is gone the next takes
// over for later additions. With a reference of 10, adding 13 gives 3 as a difference and 1.3 as a
// ratio. With no member present, or an unknown kind, the result is 0; only a ratio to 0 fails.
Result<double> constraint_of(double value, const Group::Data& group) {
    const auto first = std::ranges::find_if(group.members, &Member::value);
    if (first == group.members.end()) return 0.0;
    const double reference = *first->value();
    if (group.kind != ZAV_GROUP_RATIO) return group.kind == ZAV_GROUP_DIFF ? value - reference : 0.0;
    if (reference == 0) return fail(ZavNumericZeroDivEC);
    return value / reference;
}

const char* name_of_kind(uint32_t kind) {
    if (kind == ZAV_GROUP_DIFF) return "diff";
    return kind == ZAV_GROUP_RATIO ? "ratio" : "unknown";
}

// Makes a plain Group whichever class receives the call.
Error create(Call& call) {
    const int64_t* number = call.last_argument<Integer>();
    if (!number) return fail(ZavArgTypeIncorrectEC, "Expecting integer as the input parameter.");
    if (*number > INT32_MAX) return fail(ZavNumericInvArgEC, "Input integer number is too large.");
    if (*number < INT32_MIN) return fail(ZavNumericInvArgEC, "Input integer number is too small.");
    if (*number == 0) return fail(ZavNumericInvArgEC, "Input integer number is zero.");
    // The sign survives the unsigned type: -5 is passed as 4294967291, and the %d in inspect shows
    // -5 again.
    return call.answer(make_group(static_cast<uint32_t>(*number)));
}

Error inspect(Call& call) {
    const Group::Data* group = ZAV_TRY(call.receiver<Group>());
    // Counts the members present, not the places: three added and one destroyed gives 2.
    const unsigned long long size = group->present().size();
    Text text;
    text.appendf("<Group: num=%d constr=%s size=%llu>", group->number, name_of_kind(group->kind), size);
    return call.answer_text(text.view());
}

Error print_members(Call& call) {
    const Group::Data* group = ZAV_TRY(call.receiver<Group>(), "Cannot print object of class Group.");
    Text table;
    table.append("Value  Constraint\n");
    for (const Member* member : group->present()) {
        table.appendf("% .*e  % .*e\n", kPrintPrecision, *member->value(), kPrintPrecision,
                      member->constraint);
    }
    table.append('\n');
    print(table.view());
    return call.answer_nil();
}

Error add(Call& call) {
    ZAV_TRY(call.receiver<Group>());
    if (call.count() == 0) return fail(ZavNumArgIncorrectEC, "Expecting at least one argument.");
    for (Argument& argument : call.arguments()) {
        // Stops at the first argument that is refused, and the ones before it stay in the group.
        ZAV_TRY(zav_group_add_object(call.self().object(), argument.value.object()));
    }
    return call.answer_nil();
}

constexpr Method kOwnMethods[] = {{"new", create}};

constexpr Method kMethods[] = {
    {"init", init<Group>, kLifecycle},
    {"fini", fini<Group>, kLifecycle},
    {"inspect", inspect},
    {"print", print_members},
    {"add", add},
};

}  // namespace

zavkl_error_t* zav_group_engine_init(apr_pool_t*) {
    constexpr const char* kContext = "Cannot initialize Group class.";
    ZAV_TRY(register_type(Group::kType, "group"), kContext);
    ZAV_TRY(define_class(&ZavGroupClass, "Group", ZavObjectClass, kMethods), kContext);
    // Needs ZavGroupClass, which define_class has just filled in.
    return add_own_methods(ZavGroupClass, kOwnMethods).wrap(kContext);
}

zavkl_error_t* zav_group_instance_create(zavkl_obj_t** out, uint32_t number, uint32_t flags,
                                         zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    return Creation(out, flags, parser, pool).deliver(make_group(number));
}

zavkl_error_t* zav_group_add_object(zavkl_obj_t* group, zavkl_obj_t* member) {
    Group::Data* data = ZAV_TRY(require<Group>(group));
    const double* value = member ? data_of<Float>(member) : nullptr;
    if (!value) return fail(ZavWrongObjTypeEC, "Cannot add object which is not a floating point number.");
    // Computed before the push, or the first member would be its own reference and get a ratio of
    // 1 instead of 0. A failure here also leaves the group unchanged. Nothing looks for
    // duplicates, so adding one object twice gives two members.
    const double constraint = ZAV_TRY(constraint_of(*value, *data));
    data->members.push_back({Held(as_object(member)), constraint});
    return nullptr;
}
