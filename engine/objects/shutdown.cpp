// The end of all objects.
//
// First the scripts' "fini" methods run, while everything they could use is still there. Then the objects
// that the globals reach are deleted, with their native "fini" methods. Both go deepest first, and take
// plain objects before classes and classes before packages. What is left dies without a "fini".
#include <algorithm>

#include "engine/core/package.hpp"
#include "engine/dispatch/lookup.hpp"
#include "engine/objects/heap.hpp"
#include "engine/objects/variable.hpp"

namespace zav {
namespace {

// What an object holds through its data and then through its variables, last first. Mere numbers need no
// place in the order: they go with their last holder, and there may be millions.
void push_held(Object* holder, std::vector<Object*>& out) {
    const size_t first = out.size();
    const auto push = [&](Object* held) {
        if (held && !is_mere_box(held)) out.push_back(held);
    };
    for_each_slot(holder, [&](const DataSlot& slot) {
        if (slot.ops && slot.ops->visit_held) slot.ops->visit_held(slot.data, push);
    });
    if (holder->variables.size() > 0) {
        for (const Name name : holder->variables.names()) {
            Cell& cell = holder->variables.find(name)->cell;
            if (cell.is_boxed() || !runtime.shortcuts) push(cell.object());
        }
    }
    std::reverse(out.begin() + first, out.end());
}

// Everything that the main object reaches and no earlier call has found, each after what it holds. The
// objects stay pinned until the heap is stopped.
std::vector<Object*> reachable_deepest_first() {
    struct Open {
        Object* object;
        size_t waiting_below;  // the size of `waiting` once all it holds is done
    };
    std::vector<Object*> order;
    std::vector<Object*> waiting;
    std::vector<Open> open;

    push_held(as_object(ZavMainObject), waiting);
    while (!waiting.empty() || !open.empty()) {
        if (!open.empty() && open.back().waiting_below == waiting.size()) {
            order.push_back(open.back().object);
            open.pop_back();
            continue;
        }
        Object* object = living(waiting.back());
        waiting.pop_back();
        if (!object || (object->marks & Object::kVisited)) continue;
        object->marks |= Object::kVisited;
        pin(object);
        open.push_back({object, waiting.size()});
        push_held(object, waiting);
    }
    return order;
}

std::vector<Object*> deletion_order() {
    zavkl_obj_t* const core[] = {ZavMainClass, ZavPackageClass, ZavObjectClass, ZavMainObject};
    for (zavkl_obj_t* object : core) as_object(object)->marks |= Object::kVisited;

    std::vector<Object*> order = reachable_deepest_first();
    const auto others = std::stable_partition(order.begin(), order.end(),
                                              [](Object* object) { return !data_of<Package>(object); });
    std::stable_partition(others, order.end(), [](Object* object) { return data_of<Class>(object); });
    for (zavkl_obj_t* object : core) order.push_back(as_object(object));
    return order;
}

}  // namespace

void shut_down_objects() {
    const ParserScope scope(nullptr);
    const std::vector<Object*> order = deletion_order();

    const auto run_all_script_finis = [&] {
        for (Object* object : order) run_script_finis(object);
    };
    if (std::ranges::any_of(order, has_foreign_fini)) report(with_own_parser(run_all_script_finis));

    // From here on no script may run: the classes and functions that it would use are going.
    for_each_block([](void* block) {
        auto* object = static_cast<Object*>(block);
        if (object->serial != 0) object->marks |= Object::kFinalised;
    });
    report(stop_builtins());
    stop_watching_methods();
    trace_forgotten_values();
    const Override unboxed_values_just_go(runtime.shortcuts, true);
    for (Object* object : order) report(delete_object(object));
    stop_heap();
}

}  // namespace zav
