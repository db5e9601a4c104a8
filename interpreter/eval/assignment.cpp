// Assignments, plain and with an operator, to variables, elements and attributes.
//
// The right side is always evaluated first. The value of an assignment is the very object assigned, which
// takes a box; so each node has a perform() that spares it where nobody wants the value.
#include <algorithm>
#include <cstring>

#include "classes/numbers/exact.hpp"
#include "engine/objects/heap.hpp"
#include "engine/objects/variable.hpp"
#include "interpreter/eval/access.hpp"
#include "interpreter/eval/compiler.hpp"
#include "interpreter/eval/direct_call.hpp"
#include "interpreter/eval/operators.hpp"
#include "interpreter/eval/routine.hpp"
#include "interpreter/syntax/tree.hpp"

namespace zav::eval {
namespace {

// The right side of `=`.
inline Value evaluate_or_nil(Node* node, Parser& parser) {
    Value value = node->evaluate(parser);
    if (value.is_nothing()) [[unlikely]] {
        value = Value::nil();
    }
    return value;
}

// Whether a value can be moved into its place, leaving no result.
inline bool can_hand_over(const Value& value) {
    return !value.flow() && value.kind() != Kind::List;
}

// Whether `x op= value` between a number and the value can neither run anything nor raise: a sum,
// difference or product with a literal number. Its result may be a Float or a BigInteger, but it is a new
// number either way.
inline bool steps_quietly(uint32_t op, const Node* value) {
    return (op == AST_TYPE_PLUS || op == AST_TYPE_MINUS || op == AST_TYPE_MULT) &&
           value->shape == Node::Shape::Constant && static_cast<const Constant*>(value)->value().is_number();
}

inline Value store(Entry& entry, Value&& value, const Location& at, Parser& parser) {
    const Error error = assign(entry, std::move(value));
    return error ? raise(error, at, parser.func_name) : Value();
}

// False when there is no variable, or one that somebody watches.
// Only while runtime.shortcuts holds, under which letting go of an unboxed value does nothing.
inline bool store_number(Entry* entry, Glimpse number) {
    if (!entry || entry->variable) return false;
    if (!entry->cell.is_boxed()) [[likely]] {
        entry->cell = Cell::of_number(number);
        return true;
    }
    // A variable that was boxed once is likely to be again, so a box that only it holds is used anew.
    Object* box = entry->cell.object();
    if (box && box->plain == number.kind && box->uses == 1 && !box->pins && is_mere_box(box)) {
        std::memcpy(box->payload, &number.bits, sizeof number.bits);
    } else {
        std::exchange(entry->cell, Cell::of_number(number)).release();
    }
    return true;
}

// Where the box is a number's that only one variable holds, as store_number() reuses it: the number goes
// into it.
[[gnu::always_inline]] inline bool overwrites_own_box(Object* box, Glimpse number) {
    if (box->dead() || box->plain != number.kind || box->uses != 1 || box->pins || !is_mere_box(box))
        return false;
    std::memcpy(box->payload, &number.bits, sizeof number.bits);
    return true;
}

// `a = b`, where b holds an unboxed number and a a box that only it holds: the number goes into that box and
// both variables hold it. Nobody can tell this from b's number boxed anew and a's box dropped, which it
// spares. False when it has to be done the general way.
[[gnu::noinline]] bool share_in_old_box(Entry& source, Entry* target) {
    if (!target || target == &source || source.variable || target->variable || !target->cell.is_boxed())
        return false;
    const Glimpse number = source.cell.glimpse();
    Object* box = target->cell.object();
    if (!number.is_number() || !box || box->plain != number.kind || box->uses != 1 || box->pins ||
        !is_mere_box(box))
        return false;
    std::memcpy(box->payload, &number.bits, sizeof number.bits);
    source.cell = Cell::hold(box);
    return true;
}

Value first_raised(Value outcome, Value otherwise) {
    return outcome.is_raised() ? std::move(outcome) : std::move(otherwise);
}

// Stores into a variable that was resolved before other code ran.
Value store_again(Value& owner, const Place& place, Value value, const Location& at, Parser& parser) {
    Entry* entry = owner.object()->variables.find(place.name());
    return entry ? store(*entry, std::move(value), at, parser) : place.undefined(parser);
}

// ---- Variables

template <typename P>
class AssignVariable final : public Node {
public:
    AssignVariable(P* place, Node* value, const Location& at)
        : place_(*place), value_(value), at_(at), source_(source_of(*value)) {
        if constexpr (std::is_same_v<P, LocalPlace>) value->place_as_update_of(place->name(), Shape::Local);
        if constexpr (std::is_same_v<P, InstancePlace>)
            value->place_as_update_of(place->name(), Shape::Field);
        if constexpr (std::is_same_v<P, InstancePlace>) {
            if (FieldStore store; describe(store)) shape = Shape::FieldStore;
        }
    }

    Value evaluate(Parser& parser) override {
        if (ends_function_ && parser.local_scope == scope_of_dropped_result) [[unlikely]] {
            Value leaving;
            return perform(parser, leaving) ? std::move(leaving) : Value();
        }
        return assign_and_keep(parser, evaluate_or_nil(value_, parser));
    }

    // `@x = y` or `@x = literal`, for describes_field_store().
    bool describe(FieldStore& store) const {
        if (!place_.creates()) return false;
        store = {place_.name(), nullptr, {}};
        if (value_->shape == Shape::Local) {
            store.local = static_cast<Read<LocalPlace>*>(value_)->place().name();
            return true;
        }
        if (value_->shape != Shape::Constant) return false;
        store.literal = static_cast<Constant*>(value_)->value();
        return store.literal.kind != Kind::None && store.literal.kind < Kind::Object;
    }

    // Finding these places runs nothing, so after the value only the store is left of the function: a
    // local that the value reads for the last time need not be boxed for it.
    void place_last_in_function(bool value_too) override {
        ends_function_ = value_too;
        if (std::is_same_v<P, LocalPlace> || std::is_same_v<P, InstancePlace>) {
            value_->place_last_in_function(value_too);
        }
    }

    // `x = literal` finds a local that was read just before, and overwrites a number or nothing.
    Name replaces_quietly() const override {
        return std::is_same_v<P, LocalPlace> && value_->shape == Shape::Constant ? place_.name() : nullptr;
    }

    // `y = x`, `y = [x, 1]` or `y = f(x)`: what is left after the value is the store, and the release of
    // what y held, which can run a "fini", but none that sees this scope's variables where no closure holds
    // it (Read::reads_last_time, Read::passes_for_last_time).
    void place_before_replacing(Name local, bool) override {
        constexpr bool kFoundQuietly = std::is_same_v<P, LocalPlace> || std::is_same_v<P, InstancePlace>;
        if (kFoundQuietly && !(std::is_same_v<P, LocalPlace> && place_.name() == local)) {
            value_->place_before_replacing(local, false);
        }
    }

    // The common cases first, with all else out of line: what they need of the processor's registers is
    // then all that they save. A number goes into a variable where it was last time that holds no box.
    bool perform(Parser& parser, Value& leaving) override {
        if (runtime.shortcuts) [[likely]] {
            if (source_ == Source::Number) {
                // A truth or nil that is new goes in as a number does.
                const Glimpse number = literal_.kind != Kind::None ? literal_ : value_->glimpse(parser);
                if (number.kind == Kind::None || number.kind > Kind::Float) [[unlikely]] {
                    return assign_calculated(parser, leaving);
                }
                Entry* entry = place_at_hint(parser);
                if (entry && !entry->variable) [[likely]] {
                    if (!entry->cell.is_boxed()) {
                        entry->cell = Cell::of_number(number);
                        return false;
                    }
                    if (!overwrites_own_box(entry->cell.boxed(), number)) {
                        std::exchange(entry->cell, Cell::of_number(number)).release();
                    }
                    return false;
                }
                return store_slowly(parser, leaving, number, entry);
            }
            if constexpr (std::is_same_v<P, LocalPlace>) {
                if (source_ == Source::Local) return assign_local(parser, leaving);
            }
            if constexpr (std::is_same_v<P, InstancePlace>) {
                if (source_ == Source::Other) return assign_to_field(parser, leaving);
            }
            if (source_ != Source::Other) return share_or_assign(parser, leaving);
        }
        return assign_and_leave(parser, leaving);
    }

private:
    static constexpr bool kIsField = std::is_same_v<P, InstancePlace> || std::is_same_v<P, ClassPlace>;

    // What the right side is, for an assignment without a Value.
    // LocalOverBox is a Local whose target held a box that it could not take the number into; Indexed an
    // element at an index that is calculated, as in `t = d[i % 3]`, and can be glimpsed, for a local.
    enum class Source : uint8_t { Other, Number, Local, LocalOverBox, Element, Indexed };

    // The number stored, where the value is a literal one: its glimpse without a call.
    static Glimpse literal_of(const Node& value) {
        if (value.shape != Shape::Constant) return {};
        const Glimpse literal = static_cast<const Constant&>(value).value();
        return literal.kind <= Kind::Float ? literal : Glimpse{};
    }

    // The variable if it lies at the place's hint, or is made there; null where it is not to be had so.
    [[gnu::always_inline]] Entry* place_at_hint(Parser& parser) {
        if constexpr (std::is_abstract_v<P>) {
            return nullptr;
        } else {
            return place_.find_or_add_at_hint(parser);
        }
    }

    // The number where perform() could not store it so; `entry` is what it found at the hint.
    [[gnu::noinline]] bool store_slowly(Parser& parser, Value& leaving, Glimpse number, Entry* entry) {
        return !store_number(entry ? entry : new_or_found(parser), number) &&
               assign_and_leave(parser, leaving);
    }

    // `x = y` between locals, without the dispatch of shared_without_value().
    [[gnu::noinline]] bool assign_local(Parser& parser, Value& leaving) {
        return !assigned_from_local(parser) && assign_over_box(parser, leaving);
    }

    // Where assigned_from_local() could not do it, mostly as x holds a box that another variable shares:
    // in `t = b; b = a % b; a = t`, `a = t` leaves a and t one box, which `t = b` cannot overwrite.
    [[gnu::noinline]] bool assign_over_box(Parser& parser, Value& leaving) {
        return !assigned_over_box(parser) && assign_and_leave(parser, leaving);
    }

    [[gnu::noinline]] bool share_or_assign(Parser& parser, Value& leaving) {
        return !shared_without_value(parser) && assign_and_leave(parser, leaving);
    }

    // A calculation that gave an object, as `t = a + b` between BigIntegers or Strings does, is not
    // glimpsed first from then on, as that glimpse would mostly give up: it is evaluated as any other
    // value, which still gives a new number without a box.
    [[gnu::noinline]] bool assign_calculated(Parser& parser, Value& leaving) {
        return leaves(assign_and_drop<true>(parser), leaving);
    }

    [[gnu::noinline]] bool assign_and_leave(Parser& parser, Value& leaving) {
        return leaves(assign_and_drop(parser), leaving);
    }

    // `@x = value` of any other kind, as in `@left = Node.new(key)`: the value goes into the field where it
    // lies at its hint or is added at the end, as resolve() finds it, without the Value for a failure that
    // such a field cannot give. A field that C code watches, and anything else, is stored the general way.
    [[gnu::noinline]] bool assign_to_field(Parser& parser, Value& leaving) {
        Value value = evaluate_or_nil(value_, parser);
        Entry* entry = can_hand_over(value) ? place_.find_or_add_at_hint(parser) : nullptr;
        if (!entry || entry->variable) [[unlikely]] {
            return leaves(store_evaluated(parser, std::move(value)), leaving);
        }
        std::exchange(entry->cell, Cell::take(std::move(value))).release();
        return false;
    }

    static Source source_of(const Node& value) {
        if (value.makes_numbers && value.glimpse_depth > 0) return Source::Number;
        if (value.shape == Shape::Local) return Source::Local;
        if (value.shape == Shape::Element) return Source::Element;
        const bool indexed = std::is_same_v<P, LocalPlace> && value.shape == Shape::Index;
        return indexed && value.glimpse_depth > 0 ? Source::Indexed : Source::Other;
    }

    [[gnu::always_inline]] bool shared_without_value(Parser& parser) {
        if (source_ == Source::Local) return assigned_from_local(parser);
        if constexpr (std::is_same_v<P, LocalPlace>) {
            if (source_ == Source::LocalOverBox) return assigned_over_box(parser);
        }
        // `x = a[i]` among local variables: x holds the element's object, boxed in place as reading it boxes
        // it, without a Value and its pin. A vector's number and a missing element go the general way. The
        // same for `x = d[i % 3]`, with the element found as evaluating it finds it first.
        if constexpr (std::is_same_v<P, LocalPlace>) {
            const Element element = source_ == Source::Element
                                        ? element_among_leaves(value_, parser)
                                        : static_cast<Index*>(value_)->find_quietly(parser);
            return place_.share(element.share(), parser);
        }
        return place_.share(element_among_leaves(value_, parser).share(), parser);
    }

    // A local or field that is new is made for the number, which its glimpse gave without running anything.
    [[gnu::always_inline]] Entry* new_or_found(Parser& parser) {
        if constexpr (kIsField) {
            return place_.entry_quietly(parser);
        }
        if (Entry* entry = place_.find(parser).entry) [[likely]] {
            return entry;
        }
        return place_.resolve_quietly(parser).entry;
    }

    // `x = y` where y is a local variable, done without a Value; false where the general road does it. What
    // y gives is what reading it would: a number read for the last time as it is, else y's object, which
    // is boxed in place if need be.
    [[gnu::always_inline]] bool assigned_from_local(Parser& parser) {
        Entry* source = static_cast<Read<LocalPlace>*>(value_)->place().find_at_hint(parser);
        if (!source) return false;
        if (!source->cell.is_boxed()) {
            if constexpr (std::is_same_v<P, InstancePlace>) return assigned_unboxed_to_field(parser);
            Entry* target = place_.find(parser).entry;
            if (target && target->cell.is_boxed()) return share_in_old_box(*source, target);
            return assigned_unboxed(*source, target, parser);
        }
        return place_.share(source->cell.object(), parser);
    }

    // The same where x may hold a box that y's number cannot go into, as one that another variable shares:
    // x lets go of it and takes what reading y gives, as the general road would, after y is read. Such an
    // assignment is likely to meet the same again, so it comes here first until y holds an object, which the
    // common road gives x at once.
    [[gnu::noinline]] bool assigned_over_box(Parser& parser) {
        Entry* source = static_cast<Read<LocalPlace>*>(value_)->place().find_at_hint(parser);
        if (!source) return false;
        if (source->cell.is_boxed()) {
            source_ = Source::Local;
            return place_.share(source->cell.object(), parser);
        }
        Entry* target = place_.find(parser).entry;
        if (target && target->cell.is_boxed()) {
            if (share_in_old_box(*source, target)) return true;
            source_ = Source::LocalOverBox;
        }
        return assigned_unboxed(*source, target, parser);
    }

    // The same where y holds a number, nil, true or false unboxed and x, if it was found, no box or one
    // that y's number cannot go into.
    [[gnu::noinline]] bool assigned_unboxed(Entry& source, Entry* target, Parser& parser) {
        if (source.cell.glimpse().kind == Kind::None) return false;
        const auto* read = static_cast<Read<LocalPlace>*>(value_);
        if (!read->reads_last_time(as_object(parser.local_scope), source, parser))
            return place_.share(source.cell.object(), parser);
        if (target && !target->variable) {
            std::exchange(target->cell, source.cell).release();
            return true;
        }
        return place_.copy(source.cell, parser);
    }

    // The same for `@x = y`, where @x is found once, and made if it is new, as in every "init". That the
    // field is there a moment before y is read shows nowhere: y is there and holds a value, and reading it
    // runs nothing. The owner's table may be the local scope's, so y is found again after.
    bool assigned_unboxed_to_field(Parser& parser) {
        const auto* read = static_cast<Read<LocalPlace>*>(value_);
        if (read->place().find_at_hint(parser)->cell.glimpse().kind == Kind::None) return false;
        Entry* target = Place::unwatched(place_.resolve_quietly(parser));
        Entry* source = read->place().find_at_hint(parser);
        if (!target || !source) return false;
        if (target->cell.is_boxed()) return share_in_old_box(*source, target);
        const bool last = read->reads_last_time(as_object(parser.local_scope), *source, parser);
        std::exchange(target->cell, last ? source->cell : Cell::hold(source->cell.object())).release();
        return true;
    }

    // With kCalculated, for a value that makes numbers, whose glimpse gave up (assign_calculated).
    template <bool kCalculated = false>
    [[gnu::noinline]] Value assign_and_drop(Parser& parser) {
        Value value = evaluate_or_nil(value_, parser);
        if constexpr (kCalculated) {
            if (value.kind() == Kind::Object) source_ = Source::Other;
        }
        return store_evaluated(parser, std::move(value));
    }

    [[gnu::always_inline]] Value store_evaluated(Parser& parser, Value value) {
        if (!can_hand_over(value)) [[unlikely]] {
            return store_list_or_keep(parser, std::move(value));
        }
        Value held;
        const Slot slot = place_.resolve(parser, held);
        return slot.entry ? store(*slot.entry, std::move(value), at_, parser) : std::move(held);
    }

    // Where nobody wants the assignment's value, as in `qr = divide(a, b)`, the several values of a list
    // become the Array's elements as they stand, with nothing shared for the list that dies at once: a
    // number goes into its cell unboxed. Only for a variable at its hint that nobody watches; the Array is
    // made as a literal makes it, which runs nothing while the shortcuts hold.
    [[gnu::noinline]] Value store_list_or_keep(Parser& parser, Value value) {
        const std::span<Value> values = value.values();
        Entry* entry = runtime.shortcuts && value.kind() == Kind::List && !value.flow() &&
                               values.size() <= ArrayData::kFewCells
                           ? place_at_hint(parser)
                           : nullptr;
        if (!entry || entry->variable) return assign_and_keep(parser, std::move(value));
        std::exchange(entry->cell, Cell::hold(new_array_taking(values))).release();
        return {};
    }

    Value assign_and_keep(Parser& parser, Value value) {
        if (value.is_raised()) return value;
        Value held;
        const Slot slot = place_.resolve(parser, held);
        if (!slot.entry) return held;
        Value shared = value.share();
        if (value.kind() != Kind::List)
            return first_raised(store(*slot.entry, std::move(shared), at_, parser), std::move(value));

        Value owner = Value::of(slot.owner);
        Value array = or_raise(make_array(shared.values()), at_, parser);
        if (array.is_raised()) return array;
        return first_raised(store_again(owner, place_, std::move(array), at_, parser), std::move(value));
    }

    KeptPlace<P> place_;
    Node* value_;
    Location at_;
    Source source_;
    Glimpse literal_ = literal_of(*value_);
    bool ends_function_ = false;  // its value is that of its function
};

template <typename P>
class UpdateVariable : public Node {
public:
    UpdateVariable(P* place, Node* value, Operator op) : place_(*place), value_(value), operator_(op) {}

    Value evaluate(Parser& parser) override {
        Entry* entry = value_->can_glimpse() ? update_in_place(parser, look(value_, parser)) : nullptr;
        return entry ? entry->cell.get() : update(parser, operator_.operand(parser, value_));
    }

    [[gnu::noinline]] bool perform(Parser& parser, Value& leaving) override {
        if (value_->can_glimpse() && update_in_place(parser, look(value_, parser))) return false;
        return leaves(update_and_drop(parser), leaving);
    }

protected:
    // The variable, or null when it has to be done the general way.
    [[gnu::always_inline]] Entry* update_in_place(Parser& parser, Glimpse operand) {
        Entry* entry = place_.find(parser).entry;
        if (!entry) return nullptr;
        const Glimpse result = operator_.calculate(entry->cell.glimpse(), operand);
        return result.kind != Kind::None && store_number(entry, result) ? entry : nullptr;
    }

    Value update(Parser& parser, Value operand) {
        if (operand.is_raised()) return operand;
        Value held;
        const Slot slot = place_.resolve(parser, held);
        if (!slot.entry) return held;

        Value owner = Value::of(slot.owner);
        Value result = [&] {
            Value current = slot.entry->cell.get();
            current.make_single();
            // Nobody sees the variable change, so `text += more` may grow a String that only it holds.
            return operator_.apply(parser, current, std::move(operand), slot.entry->variable ? 0 : 1);
        }();
        if (result.is_raised() || result.is_nothing()) return result;
        Value outcome = store_again(owner, place_, result.share(), operator_.location(), parser);
        return first_raised(std::move(outcome), std::move(result));
    }

protected:
    // Apart, so that the calculations before it need no room for a Value.
    [[gnu::noinline]] bool update_and_leave(Parser& parser, Value& leaving) {
        return leaves(update_and_drop(parser), leaving);
    }

    [[gnu::noinline]] Value update_and_drop(Parser& parser) {
        Value operand = operator_.operand(parser, value_);
        if (!operand.flow() && update_in_place(parser, operand.glimpse())) return {};
        return update(parser, std::move(operand));
    }

    KeptPlace<P> place_;
    Node* value_;
    Operator operator_;
};

// `x op= value` or `@x op= value` as a statement: the operator, known when the node is made, is calculated
// inline rather than through the operator's calculation.
template <typename P, uint32_t kOp>
class UpdateVariableBy final : public UpdateVariable<P> {
public:
    using UpdateVariable<P>::UpdateVariable;
    using UpdateVariable<P>::value_;
    using UpdateVariable<P>::place_;

    Name replaces_quietly() const override {
        return std::is_same_v<P, LocalPlace> && steps_quietly(kOp, value_) ? place_.name() : nullptr;
    }

    bool perform(Parser& parser, Value& leaving) override {
        if (value_->can_glimpse()) {
            const Glimpse operand = look(value_, parser);
            Entry* entry = place_.find(parser).entry;
            const Glimpse result = entry ? calculate<kOp>(entry->cell.glimpse(), operand) : Glimpse{};
            if (result.kind != Kind::None && store_number(entry, result)) return false;
        }
        if constexpr (kOp == AST_TYPE_PLUS || kOp == AST_TYPE_MINUS || kOp == AST_TYPE_MULT ||
                      kOp == AST_TYPE_DIV) {
            return update_exactly(parser, leaving);
        }
        return this->update_and_leave(parser, leaving);
    }

private:
    static constexpr zav::Operator kExact = kOp == AST_TYPE_PLUS    ? zav::Operator::Add
                                            : kOp == AST_TYPE_MINUS ? zav::Operator::Subtract
                                            : kOp == AST_TYPE_MULT  ? zav::Operator::Multiply
                                                                    : zav::Operator::Divide;

    // `f *= i` where f holds a BigInteger, or an Integer that the result leaves 64 bits: the variable is
    // found once, after the operand, and the operator's own function of exact.hpp gives the result, into
    // the BigInteger itself where only the variable holds it (as it is about to hold the result instead).
    // That is what the operator's method gives, and the store is the general road's. Anything else (a
    // variable that C code watches, another receiver, an operand that the function leaves to the method)
    // takes the general road with the operand as it was evaluated.
    [[gnu::noinline]] bool update_exactly(Parser& parser, Value& leaving) {
        Value operand = this->operator_.operand(parser, value_);
        if (!operand.flow() && this->update_in_place(parser, operand.glimpse())) return false;
        Entry* entry = runtime.shortcuts && !operand.flow() ? place_.find(parser).entry : nullptr;
        const Glimpse held = entry && !entry->variable ? entry->cell.glimpse() : Glimpse{};
        if (held.kind == Kind::Integer ||
            (held.kind == Kind::Object && held.object()->inline_type == ZAV_DTYPE_BIGINTEGER)) {
            Value current = held.kind == Kind::Integer ? Value::unboxed(held) : entry->cell.get();
            if (Value result = exact_arithmetic<kExact>(current, operand, held.kind == Kind::Object);
                !result.is_nothing()) {
                if (held.kind == Kind::Integer || result.kind() != Kind::Object ||
                    result.object() != held.object())
                    std::exchange(entry->cell, Cell::take(std::move(result))).release();
                return false;
            }
        }
        return this->leaves(this->update(parser, std::move(operand)), leaving);
    }
};

// `i += step` between a local variable and a leaf, with which nearly every loop ends. A variable that holds
// its number in a box of its own has it overwritten there, as store_number() does, without finding the
// variable again. The commonest step, an Integer literal, is known when the node is made.
template <bool kByInteger>
class Step final : public UpdateVariable<LocalPlace> {
public:
    Step(LocalPlace* place, Node* value, Operator op)
        : UpdateVariable(place, value, op),
          integer_(kByInteger ? static_cast<Constant*>(value)->value().integer() : 0) {}

    Name replaces_quietly() const override {
        return steps_quietly(AST_TYPE_PLUS, value_) ? place_.name() : nullptr;
    }

    bool perform(Parser& parser, Value& leaving) override {
        Entry* entry = place_.find_at_hint(parser);
        if (entry && runtime.shortcuts) {
            const Glimpse step = kByInteger ? Glimpse::of(integer_) : look_at_leaf(value_, parser);
            const Glimpse sum = calculate<AST_TYPE_PLUS>(entry->cell.glimpse(), step);
            if (sum.kind != Kind::None && store_number(entry, sum)) return false;
        }
        return UpdateVariable::perform(parser, leaving);
    }

private:
    int64_t integer_;
};

// ---- Elements

// `receiver[indices]` on the left of an assignment. The indices are evaluated before the receiver.
class ElementTarget {
public:
    ElementTarget(Compiler& compiler, const zav_ast_t& tree, const Location& at)
        : subscript_(compiler.required(tree.child1), compiler.list(tree.child2)),
          writer_(intern("[]="), at),
          traced_(Compiler::traced(&tree)) {
        findable_ = std::ranges::all_of(subscript_.glimpsed_nodes(),
                                        [](const Node* node) { return node && node->glimpse_depth > 0; });
    }

    [[gnu::always_inline]] Element find(Parser& parser) const {
        return findable_ && runtime.shortcuts ? subscript_.find<true>(parser) : Element{};
    }

    bool of_leaves() const { return subscript_.of_leaves(); }

    // Only while runtime.shortcuts holds.
    [[gnu::always_inline]] Element find_among_leaves(Parser& parser) const {
        return subscript_.find_among_leaves<true>(parser);
    }

    // The receiver, or the exception.
    Value evaluate(Parser& parser, ArgumentList& indices) const {
        if (traced_) trace_node(*traced_, ZAV_TRAVERSE_EVALUATE);
        if (Value failure; !subscript_.indices.evaluate(parser, indices, failure)) return failure;
        Value receiver = subscript_.receiver->evaluate(parser);
        if (!receiver.is_raised()) receiver.make_single();
        return receiver;
    }

    // Yields the value, or the exception.
    Value write(Parser& parser, Value& receiver, ArgumentList& indices, Value value, Name blamed = nullptr) {
        Value written = value.share();
        if (can_hand_over(written) && element_for<true>(receiver, indices.get()).store(written)) return value;
        indices.add_all(std::move(written));
        return first_raised(writer_.send(parser, receiver, indices.get(), blamed ? blamed : writer_.name()),
                            std::move(value));
    }

private:
    Subscript subscript_;
    Message writer_;
    const zav_ast_t* traced_;
    bool findable_;
};

class AssignElement final : public Node {
public:
    AssignElement(ElementTarget target, Node* value)
        : target_(std::move(target)), value_(value), source_(source_of(target_, *value)) {}

    // The value of the assignment, as a closure's body that is one store gives it: the value goes into the
    // element that the glimpses find, shared as the writer would be given it, without a list of indices or
    // a Value of the receiver; anything else goes to the writer.
    Value evaluate(Parser& parser) override {
        Value value = evaluate_or_nil(value_, parser);
        if (can_hand_over(value)) {
            if (const Element element = target_.find(parser); element.exists()) {
                if (Value written = value.share(); element.store(written)) return value;
            }
        }
        return call_writer(parser, std::move(value));
    }

    // `array[index] = literal` among local variables, as in a sieve, is done without a call, and so is
    // `a[i] = b[j]` where the element holds an object; the rest out of line, so that the registers it needs
    // are saved for it alone. A new number, as `a[k] = a[j] + 1` makes, is glimpsed and stored here too,
    // without the roads for shared objects in between, and so is a literal or a new number at an index that
    // has to be calculated, as in `d[row + c] = true`.
    bool perform(Parser& parser, Value& leaving) override {
        if (source_ == Source::Literal && runtime.shortcuts) {
            const Glimpse literal = static_cast<Constant*>(value_)->glimpse(parser);
            if (target_.find_among_leaves(parser).store(literal)) return false;
            return perform_generally(parser, leaving);
        }
        if (source_ == Source::Calculation) return perform_calculation(parser, leaving);
        if (source_ == Source::Other) return perform_generally(parser, leaving);
        if (source_ == Source::Placed) return perform_placed(parser, leaving);
        return perform_otherwise(parser, leaving);
    }

    // `a[i] = x` before the replacement of x: the element may take x's number as it stands, as an item of
    // an Array literal does.
    void place_before_replacing(Name local, bool) override {
        if (source_ != Source::Local) return value_->place_before_replacing(local, false);
        auto* read = static_cast<Read<LocalPlace>*>(value_);
        if (read->place().name() == local) read->place_last_as_argument();
    }

private:
    // What the right side is where the element lies among leaves, for a store without a call. A
    // Calculation is one whose glimpse shows a new number. A Placed literal is one at an index that has to
    // be glimpsed.
    enum class Source : uint8_t { Other, Literal, Local, Element, Calculation, Placed };

    static Source source_of(const ElementTarget& target, const Node& value) {
        if (!target.of_leaves()) return value.shape == Shape::Constant ? Source::Placed : Source::Other;
        if (value.shape == Shape::Constant) return Source::Literal;
        if (value.shape == Shape::Local) return Source::Local;
        if (value.shape == Shape::Element) return Source::Element;
        return value.makes_numbers && value.glimpse_depth > 0 ? Source::Calculation : Source::Other;
    }

    // `a[i] = x` and `a[i] = b[j]` among local variables, as in a swap: the element holds the object of x or
    // of b[j], boxed in place as reading it boxes it, and a vector its number. False, with at most that box
    // made, where the general road has to tell: nothing there, or a value that does not suit a vector.
    [[gnu::noinline]] bool stored_shared(Parser& parser) {
        Object* shared = nullptr;
        if (source_ == Source::Element) {
            shared = element_among_leaves(value_, parser).share();
        } else if (Entry* source = static_cast<Read<LocalPlace>*>(value_)->place().find_at_hint(parser)) {
            const auto* read = static_cast<Read<LocalPlace>*>(value_);
            if (!source->cell.is_boxed() && read->passes_for_last_time(*source, parser)) {
                const Glimpse number = source->cell.glimpse();
                if (number.is_number()) return target_.find_among_leaves(parser).store(number);
            }
            shared = source->cell.object();
        }
        if (!shared) return false;
        Value value = Value::of(shared);
        return target_.find_among_leaves(parser).store(value);
    }

    // Out of line, as the registers that it needs would cost the store of a literal its own.
    [[gnu::noinline]] bool perform_calculation(Parser& parser, Value& leaving) {
        if (!runtime.shortcuts) return perform_generally(parser, leaving);
        const Glimpse number = glimpse_unboxed(value_, parser);
        if (number.kind == Kind::None) return perform_evaluated(parser, leaving);
        if (target_.find_among_leaves(parser).store(number)) return false;
        return perform_found(parser, leaving, number);
    }

    // `total[0] = total[0] + x` in a closure, whose container lies in the scope that the closure was made
    // in: the number that the glimpse showed goes where the general find has the element.
    [[gnu::noinline]] bool perform_found(Parser& parser, Value& leaving, Glimpse number) {
        if (target_.find(parser).store(number)) return false;
        return perform_evaluated(parser, leaving);
    }

    // For a Local or an Element.
    [[gnu::noinline]] bool perform_otherwise(Parser& parser, Value& leaving) {
        if (source_ == Source::Element && runtime.shortcuts) {
            Object* held = element_among_leaves(value_, parser).held();
            if (held && target_.find_among_leaves(parser).store(held)) return false;
        }
        return perform_shared(parser, leaving);
    }

    [[gnu::noinline]] bool perform_shared(Parser& parser, Value& leaving) {
        if (runtime.shortcuts && stored_shared(parser)) return false;
        return perform_generally(parser, leaving);
    }

    // `d[row + c] = true`: the literal goes where the general find has the element, without a glimpse.
    [[gnu::noinline]] bool perform_placed(Parser& parser, Value& leaving) {
        if (target_.find(parser).store(static_cast<Constant*>(value_)->glimpse(parser))) return false;
        return perform_evaluated(parser, leaving);
    }

    [[gnu::noinline]] bool perform_generally(Parser& parser, Value& leaving) {
        // A glimpse has no effects, so the order of evaluation does not matter when both succeed.
        if (const Glimpse unboxed = glimpse_unboxed(value_, parser); unboxed.kind != Kind::None) {
            if (target_.find(parser).store(unboxed)) return false;
        }
        return perform_evaluated(parser, leaving);
    }

    // The general road once a glimpse could not tell, or could not be stored.
    [[gnu::noinline]] bool perform_evaluated(Parser& parser, Value& leaving) {
        Value value = evaluate_or_nil(value_, parser);
        if (can_hand_over(value) && target_.find(parser).store(value)) return false;
        return leaves(call_writer(parser, std::move(value)), leaving);
    }

    [[gnu::noinline]] Value call_writer(Parser& parser, Value value) {
        if (value.is_raised()) return value;
        ArgumentList indices;
        Value receiver = target_.evaluate(parser, indices);
        if (receiver.is_raised()) return receiver;
        return target_.write(parser, receiver, indices, std::move(value));
    }

    ElementTarget target_;
    Node* value_;
    Source source_;
};

class UpdateElement : public Node {
public:
    UpdateElement(ElementTarget target, Node* value, Operator op)
        : target_(std::move(target)), value_(value), operator_(op), reader_(intern("[]"), op.location()) {}

    // The value of the update, as the last statement of `method hit(k) @counts[k] += 1 end` gives it: where
    // the glimpses find the element and the operator gives a new number, that number goes into the element
    // and is the value, shared as the writer would be given it, without the reader's and the writer's lists
    // of indices and the Values of the receiver and of the element.
    Value evaluate(Parser& parser) override {
        Value operand = operator_.operand(parser, value_);
        if (!operand.flow() && runtime.shortcuts) {
            const Element element = target_.find(parser);
            if (const Glimpse result = operator_.calculate(element.glimpse(), operand.glimpse());
                result.kind != Kind::None) {
                Value value = Value::unboxed(result);
                if (Value written = value.share(); element.store(written)) return value;
            }
        }
        return update(parser, std::move(operand));
    }

protected:
    [[gnu::noinline]] bool update_evaluated(Parser& parser, Value& leaving) {
        Value operand = operator_.operand(parser, value_);
        if (!operand.flow() && update_in_place(parser, operand.glimpse())) return false;
        return leaves(update(parser, std::move(operand)), leaving);
    }

    // False when it has to be done the general way.
    [[gnu::always_inline]] bool update_in_place(Parser& parser, Glimpse operand) {
        const Element element = target_.find(parser);
        const Glimpse result = operator_.calculate(element.glimpse(), operand);
        return result.kind != Kind::None && element.store(result);
    }

    Value update(Parser& parser, Value operand) {
        if (operand.is_raised()) return operand;
        ArgumentList indices;
        Value receiver = target_.evaluate(parser, indices);
        if (receiver.is_raised()) return receiver;

        Value current = element_for(receiver, indices.get()).get();
        if (current.is_nothing()) {
            ArgumentList same_indices;
            for (Argument& index : indices.get()) same_indices.add(index.value.share(), index.name);
            current = reader_.send(parser, receiver, same_indices.get());
        }
        if (current.is_raised()) return current;
        current.make_single();
        Value result = operator_.apply(parser, current, std::move(operand));
        if (result.is_raised() || result.is_nothing()) return result;
        if (result.kind() == Kind::List) result.make_single();
        return target_.write(parser, receiver, indices, std::move(result), operator_.name());
    }

    ElementTarget target_;
    Node* value_;

private:
    Operator operator_;
    Message reader_;
};

// `a[i] op= value` as a statement, with the operator, known when the node is made, calculated inline.
template <uint32_t kOp>
class UpdateElementBy final : public UpdateElement {
public:
    using UpdateElement::UpdateElement;

    bool perform(Parser& parser, Value& leaving) override {
        if (value_->can_glimpse()) {
            const Glimpse operand = look(value_, parser);
            const Element element = target_.find(parser);
            const Glimpse result = calculate<kOp>(element.glimpse(), operand);
            if (result.kind != Kind::None && element.store(result)) return false;
        }
        return update_evaluated(parser, leaving);
    }
};

// ---- Attributes

// The writer of an attribute at one place. A script's writer is called directly, as a method call calls a
// script method: the value, evaluated before the writer is found, goes straight into its formal.
class Writer {
public:
    Writer(Name name, Node* value, const Location& at)
        : message_(writer_name(name), at), argument_{.items = {{value, nullptr, false}}} {}

    Message& message() { return message_; }

    // The writer's result or exception. Where `shares`, the writer is given the very object of `value`, which
    // stays the assignment's value; otherwise it may be given what `value` holds.
    Value send(Parser& parser, Value& receiver, Value& value, bool shares) {
        const Found& method = message_.find(key_of(receiver));
        const DirectCall::Plan* plan =
            value.kind() != Kind::List ? direct_.plan_for(method.function, argument_) : nullptr;
        if (!plan || plan->gathers) return message_.send(parser, receiver, value.share());
        // A number or a constant, which nobody else holds and which has no end to run, may go in as it is.
        const bool plain = value.kind() < Kind::Object && !value.flow();
        return call_directly(parser, receiver, method, *plan,
                             shares || !plain ? value.share() : std::move(value));
    }

private:
    [[gnu::noinline]] Value call_directly(Parser& parser, Value& receiver, const Found& method,
                                          const DirectCall::Plan& plan, Value&& value) {
        Object* self = receiver.object();
        Object* klass = method.klass;
        Activation call(*method.function);
        DirectCall::bind_evaluated(plan, call, std::move(value));
        Value result = [&] {
            const MethodScope scope(parser, message_.name(), klass);
            return call.run(parser, message_.name()->c_str(), self, RunInPlace{});
        }();
        if (result.is_raised()) leave_call({}, result, message_.location(), nullptr, parser);
        return result;
    }

    Message message_;
    ExpressionList argument_;  // the assigned value alone, from which the plan finds the formal it goes to
    DirectCall direct_;
};

class AssignAttribute final : public Node {
public:
    AssignAttribute(Node* receiver, Name name, Node* value, const Location& at)
        : receiver_(receiver), value_(value), writer_(name, value, at) {}

    Value evaluate(Parser& parser) override { return run(parser, true); }
    bool perform(Parser& parser, Value& leaving) override { return leaves(run(parser, false), leaving); }

    // `p.x = i` before `i += 1`: after the value come the reading of a local receiver other than i, which
    // runs nothing, and the writer, which sees no variable of a scope that no closure holds (as for the
    // arguments of a call), so the value's reading of i may be its last.
    void place_before_replacing(Name local, bool) override {
        if (receiver_->shape == Shape::Local &&
            static_cast<Read<LocalPlace>*>(receiver_)->place().name() != local) {
            value_->place_before_replacing(local, false);
        }
    }

private:
    Value run(Parser& parser, bool wanted) {
        Value value = evaluate_or_nil(value_, parser);
        if (value.is_raised()) return value;
        Value receiver = receiver_->evaluate(parser);
        if (receiver.is_raised()) return receiver;
        receiver.make_single();

        if (!wanted && runtime.shortcuts && can_hand_over(value)) {
            Entry* entry = accessed_variable(receiver.object(), writer_.message(), write_attribute, hint_);
            if (entry && !entry->variable)
                return store(*entry, std::move(value), writer_.message().location(), parser);
        }
        Value outcome = writer_.send(parser, receiver, value, wanted);
        return first_raised(std::move(outcome), std::move(value));
    }

    Node* receiver_;
    Node* value_;
    Writer writer_;
    uint32_t hint_ = 0;
};

class UpdateAttribute : public Node {
public:
    UpdateAttribute(Node* receiver, Name name, Node* value, Operator op)
        : value_(value),
          receiver_(receiver),
          operator_(op),
          reader_(name, op.location()),
          writer_(name, value, op.location()) {}

    Value evaluate(Parser& parser) override {
        Entry* entry =
            update_in_place(parser, [this](Glimpse a, Glimpse b) { return operator_.calculate(a, b); });
        return entry ? entry->cell.get() : run(parser, true);
    }

    bool perform(Parser& parser, Value& leaving) override {
        Entry* entry =
            update_in_place(parser, [this](Glimpse a, Glimpse b) { return operator_.calculate(a, b); });
        return entry ? false : leaves(run(parser, false), leaving);
    }

protected:
    // `p.x op= number` where the attribute's reader and writer are the built-in accessors of one variable
    // that holds a number and that C code does not watch: the variable gets the new number, as `@x op=
    // number` would give it. Reading the attribute, calculating and writing it run nothing and cannot fail,
    // so nobody can tell this from the calls. `calculate` gives the operator's number, or nothing where the
    // shortcuts do not hold. The variable, or null where it has to be done the general way.
    template <typename Calculate>
    [[gnu::always_inline]] Entry* update_in_place(Parser& parser, Calculate calculate) {
        if (!value_->can_glimpse() || !receiver_->can_glimpse()) return nullptr;
        const Glimpse operand = look_at_operand(value_, parser);
        const Glimpse receiver = look(receiver_, parser);
        if (receiver.kind != Kind::Object || !operand.is_number()) return nullptr;
        Entry* entry = accessed_variable(receiver.object(), reader_.message(), read_attribute, hint_);
        if (!entry || !writes(receiver.object(), entry->name)) return nullptr;
        const Glimpse result = calculate(entry->cell.glimpse(), operand);
        return result.is_number() && store_number(entry, result) ? entry : nullptr;
    }

    // Whether the writer of the attribute is the built-in one of the variable.
    bool writes(Object* receiver, Name variable) {
        const Function* function = writer_.message().find(key_of(receiver)).function;
        return function && function->builtin == write_attribute &&
               reinterpret_cast<Name>(function->variant) == variable;
    }

    Value run(Parser& parser, bool wanted) {
        Value operand = operator_.operand(parser, value_);
        if (operand.is_raised()) return operand;
        Value receiver = receiver_->evaluate(parser);
        if (receiver.is_raised()) return receiver;
        receiver.make_single();

        Value current = reader_.read(parser, receiver);
        if (current.is_raised()) return current;
        current.make_single();
        Value result = operator_.apply(parser, current, std::move(operand));
        if (result.is_raised() || result.is_nothing()) return result;
        Value outcome = writer_.send(parser, receiver, result, wanted);
        return first_raised(std::move(outcome), std::move(result));
    }

    Node* value_;

private:
    Node* receiver_;
    Operator operator_;
    AttributeReader reader_;
    Writer writer_;
    uint32_t hint_ = 0;
};

// `p.x op= value` as a statement, with the operator, known when the node is made, calculated inline.
template <uint32_t kOp>
class UpdateAttributeBy final : public UpdateAttribute {
public:
    using UpdateAttribute::UpdateAttribute;

    bool perform(Parser& parser, Value& leaving) override {
        Entry* entry = update_in_place(parser, [](Glimpse a, Glimpse b) {
            return runtime.shortcuts ? calculate<kOp>(a, b) : Glimpse{};
        });
        return entry ? false : leaves(run(parser, false), leaving);
    }
};

}  // namespace

bool describes_field_store(Node* statement, FieldStore& store) {
    if (statement->shape != Node::Shape::FieldStore) return false;
    return static_cast<const AssignVariable<InstancePlace>*>(statement)->describe(store);
}

Node* Compiler::assignment(const zav_ast_t& tree) {
    const zav_ast_t& target = *tree.child1;
    const Location at = location_of(tree);
    Node* value = required(tree.child2);
    switch (target.type) {
        case AST_TYPE_VAR:
        case AST_TYPE_SCOPED_VAR:
            return with_place(target, [&]<typename P>(P* found) -> Node* {
                return make<AssignVariable<P>>(found, value, at);
            });
        case AST_TYPE_AREF_LHS: return make<AssignElement>(ElementTarget(*this, target, at), value);
        case AST_TYPE_ATTR_LHS: return make<AssignAttribute>(compile(&target), name_of(target), value, at);
        case AST_TYPE_MLHS: return impossible("Implement AST_TYPE_MLHS in '='.");
        default: return impossible("Unknown l-AST in '='.");
    }
}

Node* Compiler::update(const zav_ast_t& tree) {
    const zav_ast_t& target = *tree.child1;
    const Operator op(tree.type, location_of(tree));
    Node* value = required(tree.child2);
    switch (target.type) {
        case AST_TYPE_VAR:
        case AST_TYPE_SCOPED_VAR:
            return with_place(target, [&]<typename P>(P* found) -> Node* {
                if constexpr (std::is_same_v<P, LocalPlace>) {
                    const bool by_integer = value->shape == Node::Shape::Constant &&
                                            static_cast<Constant*>(value)->value().kind == Kind::Integer;
                    if (tree.type == AST_TYPE_PLUS_ASGN && by_integer)
                        return make<Step<true>>(found, value, op);
                    if (tree.type == AST_TYPE_PLUS_ASGN && is_leaf(value))
                        return make<Step<false>>(found, value, op);
                }
                if constexpr (std::is_same_v<P, LocalPlace> || std::is_same_v<P, InstancePlace>) {
                    return with_operator(tree.type, [&]<uint32_t kOp>() -> Node* {
                        return make<UpdateVariableBy<P, kOp>>(found, value, op);
                    });
                }
                return make<UpdateVariable<P>>(found, value, op);
            });
        case AST_TYPE_AREF_LHS:
            return with_operator(tree.type, [&]<uint32_t kOp>() -> Node* {
                return make<UpdateElementBy<kOp>>(ElementTarget(*this, target, op.location()), value, op);
            });
        case AST_TYPE_ATTR_LHS:
            return with_operator(tree.type, [&]<uint32_t kOp>() -> Node* {
                return make<UpdateAttributeBy<kOp>>(compile(&target), name_of(target), value, op);
            });
        default: return impossible("Unexpected LHS in parser.");
    }
}

}  // namespace zav::eval
