#include "interpreter/eval/direct_call.hpp"

#include <algorithm>
#include <cstring>

#include "classes/collections/array.hpp"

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

// Whether a call goes the gathering way: for a rest formal, or for a spread among the arguments. Such a call
// has no other plan.
bool gathers(const Script& script, const ExpressionList& arguments) {
    return std::ranges::any_of(script.routine->formals,
                               [](const Formal& formal) { return formal.role == Formal::kRest; }) ||
           std::ranges::any_of(arguments.items, &ExpressionList::Item::is_splat);
}

// The place of the named formal that a label names; beyond the formals when there is none.
size_t named_place(Name label, const std::vector<Formal>& formals) {
    return std::ranges::find_if(
               formals,
               [&](const Formal& formal) { return formal.name == label && formal.role == Formal::kNamed; }) -
           formals.begin();
}

}  // namespace

const DirectCall::Plan* DirectCall::plan_anew(const Script& script, const ExpressionList& arguments) {
    Plan& made = plans_[next_];
    next_ = (next_ + 1) % kPlans;
    made = plan(script, arguments);
    return made.possible ? &made : counted(made, arguments);
}

// A call whose items are local variables and literals, and whose spreads are of Arrays in local variables,
// evaluates without running any script; so the Arrays' sizes now are those that the call will spread.
const DirectCall::Plan* DirectCall::counted(const Plan& plan, const ExpressionList& arguments) {
    if (!plan.gathers || !runtime.parser) return nullptr;
    size_t count = 0;
    for (const ExpressionList::Item& item : arguments.items) {
        if (item.label) continue;
        const std::optional<size_t> values =
            item.is_splat ? arguments.count_spread(*runtime.parser, item) : 1;
        if (!values) return nullptr;
        count += *values;
    }
    return count >= plan.required && (plan.rest != kNoRest || count <= plan.normal) ? &plan : nullptr;
}

DirectCall::Plan DirectCall::plan(const Script& script, const ExpressionList& arguments) {
    const std::vector<Formal>& formals = script.routine->formals;
    if (gathers(script, arguments)) return plan_gathering(script, arguments);
    Plan plan{.routine = script.routine->serial};
    if (script.is_irregular) return plan;

    plan.defaulted = (uint32_t{1} << formals.size()) - 1;
    for (const Formal& formal : formals) plan.formal_bits |= formal.name->bit;
    size_t positional = 0;
    for (int shift = 0; const ExpressionList::Item& item : arguments.items) {
        if (!take_place(plan, place_for(item, positional, script), formals.size(), shift)) return plan;
    }
    plan.possible = defaults_cover(plan, formals);
    plan.glances = plan.possible && script.routine->glances && arguments.items.size() <= formals.size() &&
                   std::ranges::all_of(arguments.items, [](const ExpressionList::Item& item) {
                       return !item.label && !item.is_splat && item.node->glimpse_depth > 0;
                   });
    return plan;
}

bool DirectCall::take_place(Plan& plan, size_t place, size_t formal_count, int& shift) {
    if (place >= formal_count || !(plan.defaulted >> place & 1)) return false;
    plan.defaulted &= ~(uint32_t{1} << place);
    plan.places |= place << shift;
    shift += kPlaceBits;
    return true;
}

bool DirectCall::defaults_cover(const Plan& plan, const std::vector<Formal>& formals) {
    for (size_t place = 0; place < formals.size(); ++place) {
        if ((plan.defaulted >> place & 1) && !formals[place].has_default) return false;
    }
    return true;
}

// A gathering plan is made where nothing can fail but the arguments themselves: the normal formals come
// first, required before optional, then one rest formal and named ones, all under distinct names; each label
// names a named formal once; the positional arguments stand together, and there are enough of them, which
// the rest takes however many a spread gives.
DirectCall::Plan DirectCall::plan_gathering(const Script& script, const ExpressionList& arguments) {
    const std::vector<Formal>& formals = script.routine->formals;
    Plan plan{.routine = script.routine->serial};
    if (!script.declares_at_once) return plan;
    size_t required = 0;
    for (size_t place = 0; place < formals.size(); ++place) {
        const Formal& formal = formals[place];
        plan.formal_bits |= formal.name->bit;
        if (formal.role == Formal::kNamed) {
            plan.defaulted |= uint32_t{1} << place;
        } else if (formal.role == Formal::kRest) {
            if (plan.rest != kNoRest) return plan;
            plan.rest = static_cast<uint8_t>(place);
        } else if (place >= script.normal_count ||
                   (place > 0 && formals[place - 1].has_default > formal.has_default)) {
            return plan;
        } else {
            required += !formal.has_default;
        }
    }
    plan.normal = static_cast<uint8_t>(script.normal_count);
    plan.required = static_cast<uint8_t>(required);

    size_t fixed = 0;
    bool spreads = false;
    bool after_positional = false;
    bool all_leaves = true;  // so that the plan can be counted
    for (int shift = 0; const ExpressionList::Item& item : arguments.items) {
        all_leaves &= is_leaf(item.node) || (item.is_splat && ExpressionList::spreads_leaf(item));
        if (!item.label) {
            if (after_positional && arguments.items[&item - arguments.items.data() - 1].label) return plan;
            after_positional = true;
            item.is_splat ? spreads = true : ++fixed;
            continue;
        }
        if (!take_place(plan, named_place(item.label, formals), formals.size(), shift)) return plan;
    }
    if (!defaults_cover(plan, formals)) return plan;
    if (spreads && all_leaves && arguments.items.size() <= Table::kScopeRoom) plan.gathers = true;
    if (fixed < required || plan.rest == kNoRest) return plan;
    plan.possible = plan.gathers = true;
    return plan;
}

// The cells from which the rest Array is made, on the stack while they are few. Cells are plain bytes, so
// they are moved as bytes and not initialised before they are given out.
class RestCells {
public:
    RestCells() {}
    RestCells(const RestCells&) = delete;
    ~RestCells() {
        if (cells_ != near_) operator delete(cells_);
    }

    // A new empty cell at the end; good until the next one is added.
    Cell& add() {
        if (size_ == capacity_) [[unlikely]] {
            grow();
        }
        return *new (&cells_[size_++]) Cell();
    }

    std::span<Cell> cells() { return {cells_, size_}; }

private:
    static constexpr size_t kNear = 8;

    [[gnu::noinline]] void grow() {
        capacity_ *= 2;
        auto* larger = static_cast<Cell*>(operator new(capacity_ * sizeof(Cell)));
        std::memcpy(static_cast<void*>(larger), cells_, size_ * sizeof(Cell));
        if (cells_ != near_) operator delete(cells_);
        cells_ = larger;
    }

    Cell* cells_ = near_;
    size_t size_ = 0;
    size_t capacity_ = kNear;
    union {
        Cell near_[kNear];
    };
};

// Counts the positional arguments out as they come: the first ones to the normal formals, the others to
// the cells of the rest.
class Positional {
public:
    Positional(Entry* formals, size_t normal) : formals_(formals), normal_(normal) {}

    // The empty cell that the next positional argument goes to.
    Cell& next() { return count_ < normal_ ? formals_[count_++].cell : (++count_, rest_.add()); }

    size_t count() const { return count_; }
    std::span<Cell> rest() { return rest_.cells(); }

private:
    Entry* formals_;
    size_t normal_;
    size_t count_ = 0;
    RestCells rest_;
};

// The rest Array as the general rules make it, for a bind during which an argument turned the shortcuts off.
[[gnu::noinline]] Result<Value> make_rest_generally(std::span<Cell> cells) {
    std::vector<Value> values;
    values.reserve(cells.size());
    for (Cell& cell : cells) values.push_back(take_back(cell));
    return make_array(values);
}

// The rest Array, which takes over the holds of the cells; on an error they keep them. In line: a call of
// its own would cost each gathering call a frame.
[[gnu::always_inline]] inline Result<Value> make_rest(std::span<Cell> cells) {
    return runtime.shortcuts ? make_array_taking(cells) : make_rest_generally(cells);
}

// The arguments are evaluated in order, a labelled one into its formal, the positional ones and the values
// of spreads counted out to the normal formals and the cells of the rest, as a direct call binds its
// arguments: a new number goes in unboxed and a local is shared, without a Value or a pin on the way. The
// rest is made from its cells at its final size, as the general rules would make it.
Value DirectCall::bind_gathering(Parser& parser, const ExpressionList& arguments, const Plan& given,
                                 Entry* formals, Activation& call) {
    const Plan plan = given;  // an argument may run this same site for another function
    Positional positional(formals, plan.normal);
    uint64_t places = plan.places;
    Value failure;  // stays nothing until an argument raises, which ends the loop
    for (const ExpressionList::Item& item : arguments.items) {
        if (item.is_splat) {
            const auto add = [&](Cell cell) { positional.next() = cell; };
            if (!arguments.spread_into(parser, item, add, failure)) [[unlikely]] {
                return abandon(parser, call, std::move(failure), positional.rest());
            }
            continue;
        }
        Cell& cell = item.label ? formals[places & kPlaceMask].cell : positional.next();
        if (item.label) places >>= kPlaceBits;
        if (!evaluate_into(cell, item.node, parser, failure)) [[unlikely]] {
            return abandon(parser, call, std::move(failure), positional.rest());
        }
    }

    const Script& script = call.script();
    for (size_t place = positional.count(); place < plan.normal; ++place) {
        formals[place].cell = Cell::hold(script.defaults[place].get());
    }
    for (uint32_t defaulted = plan.defaulted; defaulted; defaulted &= defaulted - 1) {
        const int place = std::countr_zero(defaulted);
        formals[place].cell = Cell::hold(script.defaults[place].get());
    }
    gathered_ = positional.count();
    if (plan.rest == kNoRest) return {};
    Result<Value> rest = make_rest(positional.rest());
    if (rest.error()) [[unlikely]] {
        return abandon(parser, call, raise(rest.error(), {}, parser.func_name), positional.rest());
    }
    formals[plan.rest].cell = Cell::take(std::move(rest.value()));
    return {};
}

// The positional arguments go back where they stood together, from the normal formals and the rest.
void DirectCall::unbind_gathered(const ExpressionList& arguments, Activation& call, ArgumentList& out) {
    const std::vector<Formal>& formals = call.script().routine->formals;
    Entry* variables = call.scope()->variables.first();
    const size_t normal = call.script().normal_count;
    bool given = false;
    for (const ExpressionList::Item& item : arguments.items) {
        if (item.label) {
            out.add(take_back(variables[named_place(item.label, formals)].cell), item.label);
            continue;
        }
        if (std::exchange(given, true)) continue;
        for (size_t place = 0; place < std::min(gathered_, normal); ++place)
            out.add(take_back(variables[place].cell));
        const size_t rest = std::ranges::find(formals, Formal::kRest, &Formal::role) - formals.begin();
        if (rest == formals.size()) continue;
        for (Cell& cell : data_of<Array>(variables[rest].cell.object())->cells()) out.add(take_back(cell));
    }
}

void DirectCall::unbind(const ExpressionList& arguments, Activation& call, ArgumentList& out) {
    if (gathers(call.script(), arguments)) return unbind_gathered(arguments, call, out);
    size_t positional = 0;
    for (const ExpressionList::Item& item : arguments.items) {
        Value argument =
            take_back(call.scope()->variables.first()[place_for(item, positional, call.script())].cell);
        out.add(shared_as_read(item, std::move(argument)), item.label);
    }
}

// A local whose number the bind passed as it stands (pass_local) is shared after all, as the general road
// reads it: nothing has run since, as only literals and other locals follow it, so it holds that number
// still.
Value DirectCall::shared_as_read(const ExpressionList::Item& item, Value argument) {
    if (argument.kind() == Kind::Object || item.node->shape != Node::Shape::Local ||
        !static_cast<Read<LocalPlace>*>(item.node)->is_last_argument() || !runtime.parser)
        return argument;
    Object* shared = shared_local(item.node, *runtime.parser);
    return shared ? Value::of(shared) : std::move(argument);
}

// The arguments so far, those of the formals and then those gathered for the rest, become temporaries
// again, as if the call had never begun.
Value DirectCall::abandon(Parser& parser, Activation& call, Value argument, std::span<Cell> gathered) {
    for (Entry& formal : std::span(call.scope()->variables.first(), call.script().routine->formals.size())) {
        take_back(formal.cell);
    }
    for (Cell& cell : gathered) take_back(cell);
    return argument.is_raised() ? std::move(argument) : ExpressionList::missing_item(parser);
}

}  // namespace zav::eval
