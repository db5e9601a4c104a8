#include "interpreter/eval/direct_call.hpp"

#include <algorithm>

namespace zav::eval {
namespace {

// The place of the formal that an argument goes to; beyond the formals when there is none.
size_t place_for(const ExpressionList::Item& item, size_t& positional, const Script& script) {
    const std::vector<Formal>& formals = script.routine->formals;
    if (item.is_splat) return formals.size();
    if (!item.label) return positional < script.normal_count ? positional++ : formals.size();
    return std::ranges::find(formals.begin() + script.normal_count, formals.end(), item.label,
                             &Formal::name) -
           formals.begin();
}

// Ends the scope's hold on a value without the deletion test.
Value take_back(Cell& cell) {
    Value value = cell.get();
    if (Object* object = std::exchange(cell, Cell()).object()) --object->uses;
    return value;
}

}  // namespace

const DirectCall::Plan* DirectCall::plan_further(const Script& script, const ExpressionList& arguments) {
    const uint64_t routine = script.routine->serial;
    const Plan* found = std::ranges::find(plans_, routine, &Plan::routine);
    if (found == plans_.end()) {
        Plan& made = plans_[next_];
        next_ = (next_ + 1) % kPlans;
        made = plan(script, arguments);
        found = &made;
    }
    return found->possible ? found : nullptr;
}

DirectCall::Plan DirectCall::plan(const Script& script, const ExpressionList& arguments) {
    const std::vector<Formal>& formals = script.routine->formals;
    Plan plan{.routine = script.routine->serial};
    if (script.is_irregular) return plan;

    plan.defaulted = (uint32_t{1} << formals.size()) - 1;
    for (const Formal& formal : formals) plan.formal_bits |= formal.name->bit;
    size_t positional = 0;
    for (int shift = 0; const ExpressionList::Item& item : arguments.items) {
        const size_t place = place_for(item, positional, script);
        if (place >= formals.size() || !(plan.defaulted >> place & 1)) return plan;
        plan.defaulted &= ~(uint32_t{1} << place);
        plan.places |= place << shift;
        shift += kPlaceBits;
    }
    for (size_t place = 0; place < formals.size(); ++place) {
        if ((plan.defaulted >> place & 1) && !formals[place].has_default) return plan;
    }
    plan.possible = true;
    return plan;
}

void DirectCall::unbind(const ExpressionList& arguments, Activation& call, ArgumentList& out) {
    size_t positional = 0;
    for (const ExpressionList::Item& item : arguments.items) {
        out.add(take_back(call.scope()->variables.first()[place_for(item, positional, call.script())].cell),
                item.label);
    }
}

// The arguments so far become temporaries again, as if the call had never begun.
Value DirectCall::abandon(Parser& parser, Activation& call, Value argument) {
    for (Entry& formal : std::span(call.scope()->variables.first(), call.script().routine->formals.size())) {
        take_back(formal.cell);
    }
    return argument.is_raised() ? std::move(argument) : ExpressionList::missing_item(parser);
}

}  // namespace zav::eval
