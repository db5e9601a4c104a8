// Variables as the evaluator finds them, and the two operands that are read without a call.
#pragma once

#include <zav/exception.h>

#include "interpreter/eval/node.hpp"

namespace zav::eval {

// The scope of the one call whose result is sure to be dropped unseen: that of the "init" which a
// `Class.new` node runs in place of the built-in "new", which ignores it. The assignment that ends such a
// call stores its value as a statement would, and yields nothing.
inline constinit Object* scope_of_dropped_result = nullptr;

// A variable and the object it belongs to. The entry is good until script code next runs.
struct Slot {
    Object* owner = nullptr;
    Entry* entry = nullptr;
};

class Place : public Part {
public:
    Place(Name name, bool creates, const Location& at) : name_(name), creates_(creates), at_(at) {}

    Name name() const { return name_; }

    // The variable, if it exists and can be found without any effect.
    virtual Slot find(Parser& parser) = 0;

    // The variable, which is created if this is the target of an assignment. `held` may be given the
    // owner to keep; when there is no entry it is the exception.
    virtual Slot resolve(Parser& parser, Value& held) = 0;

    // The same where it can be had without any effect; nothing where resolve() would raise.
    virtual Slot resolve_quietly(Parser& parser) { return find(parser); }

    [[gnu::cold]] Value undefined(Parser& parser) const;

    // `x = y` or `@x = y`, where y is a local variable that holds the object: the variable holds it too,
    // without a Value and its pin on the way. Finding the variable runs nothing, so the object stays held
    // by y meanwhile. False, with nothing assigned, where the general road has to tell what happens: no
    // object, no variable to be had quietly, or one that C code watches.
    bool share(Object* shared, Parser& parser);

    // The same for a number, nil, true or false that is not boxed: the variable holds a copy of it, as it
    // does of a value that a local gives when it is read for the last time.
    bool copy(Cell unboxed, Parser& parser);

    // The slot's entry, unless there is none or C code watches it.
    static Entry* unwatched(const Slot& slot) {
        return slot.entry && !slot.entry->variable ? slot.entry : nullptr;
    }

protected:
    // What share() and copy() do, with the place's own resolve_quietly(): a final kind of place that calls
    // them on itself resolves without a virtual call.
    template <typename P>
    [[gnu::always_inline]] static bool share_in(P& place, Object* shared, Parser& parser) {
        Entry* entry = shared ? unwatched(place.resolve_quietly(parser)) : nullptr;
        if (entry) std::exchange(entry->cell, Cell::hold(shared)).release();
        return entry;
    }
    template <typename P>
    [[gnu::always_inline]] static bool copy_in(P& place, Cell unboxed, Parser& parser) {
        Entry* entry = unwatched(place.resolve_quietly(parser));
        if (entry) std::exchange(entry->cell, unboxed).release();
        return entry;
    }

    Slot find_in(zavkl_obj_t* scope) {
        return {as_object(scope), as_object(scope)->variables.find(name_, hint_)};
    }

    Slot resolve_missing(zavkl_obj_t* scope, Parser& parser, Value& held) const {
        if (creates_) return {as_object(scope), &as_object(scope)->variables.add(name_, Cell())};
        held = undefined(parser);
        return {};
    }

    Name name_;
    uint32_t hint_ = 0;
    bool creates_;
    Location at_;
};

// A plain name: in the local scope or, unless it is being assigned, in the enclosing ones.
class LocalPlace final : public Place {
public:
    using Place::Place;

    [[gnu::always_inline]] Slot find(Parser& parser) override {
        Object* local = as_object(parser.local_scope);
        if (Entry* entry = local->variables.at_hint(name_, hint_)) [[likely]] {
            return {local, entry};
        }
        if (!local->variables.may_hold(name_)) {
            // A local that the assignment is about to make, as at each run of its function.
            if (creates_) return {local, nullptr};
            // Mostly a global that a function reads, or a variable of the scope that a closure was made in.
            if (const zavkl_sl_node_t* nearest = parser.scope_stack->top) {
                auto* scope = static_cast<Object*>(nearest->data);
                if (Entry* entry = scope->variables.at_hint(name_, enclosing_hint_)) return {scope, entry};
            }
        }
        return search(parser);
    }

    // Null unless the variable is a local one and lies where it did last time.
    Entry* find_at_hint(Parser& parser) const {
        return as_object(parser.local_scope)->variables.at_hint(name_, hint_);
    }

    // The same, or for an assignment's target that is not there yet, the variable made where it went last
    // time: at the table's end.
    [[gnu::always_inline]] Entry* find_or_add_at_hint(Parser& parser) const {
        Object* local = as_object(parser.local_scope);
        if (Entry* entry = local->variables.at_hint(name_, hint_)) [[likely]] {
            return entry;
        }
        return creates_ ? local->variables.add_at_end(name_, hint_) : nullptr;
    }

    // The variable where find() has it without a search: at the hint in the local scope or, for a name that
    // the local scope cannot hold, at its hint in the nearest enclosing scope. No entry otherwise.
    [[gnu::always_inline]] Slot find_at_hints(Parser& parser) const {
        Object* local = as_object(parser.local_scope);
        if (Entry* entry = local->variables.at_hint(name_, hint_)) [[likely]] {
            return {local, entry};
        }
        const zavkl_sl_node_t* nearest = parser.scope_stack->top;
        if (creates_ || local->variables.may_hold(name_) || !nearest) return {};
        auto* scope = static_cast<Object*>(nearest->data);
        return {scope, scope->variables.at_hint(name_, enclosing_hint_)};
    }

    // What the variable holds where find_at_hints() has it, as its glimpse; nothing where a search is needed.
    // A variable of the scope that a closure was made in is read so as a local is.
    [[gnu::always_inline]] Glimpse glimpse_at_hints(Parser& parser) const {
        const Entry* entry = find_at_hints(parser).entry;
        return entry ? entry->cell.glimpse() : Glimpse{};
    }

    // A function's body makes its locals in the same order at each call, so a local that is not there yet
    // usually goes where it went the last time: at the table's end.
    [[gnu::always_inline]] Slot resolve(Parser& parser, Value& held) override {
        if (creates_) {
            Object* local = as_object(parser.local_scope);
            if (Entry* entry = local->variables.at_hint(name_, hint_)) [[likely]] {
                return {local, entry};
            }
            if (Entry* entry = local->variables.add_at_end(name_, hint_)) return {local, entry};
            return create_slowly(parser, held);
        }
        const Slot slot = find(parser);
        return slot.entry ? slot : resolve_missing(parser.local_scope, parser, held);
    }

    Slot resolve_quietly(Parser& parser) override {
        Value held;
        return creates_ ? resolve(parser, held) : find(parser);
    }

    bool share(Object* shared, Parser& parser) { return share_in(*this, shared, parser); }

private:
    [[gnu::noinline]] Slot create_slowly(Parser& parser, Value& held) {
        if (const Slot slot = find_in(parser.local_scope); slot.entry) return slot;
        const Slot slot = resolve_missing(parser.local_scope, parser, held);
        if (slot.entry) hint_ = static_cast<uint32_t>(slot.entry - slot.owner->variables.first());
        return slot;
    }

    [[gnu::noinline]] Slot search(Parser& parser) {
        if (const Slot local = find_in(parser.local_scope); local.entry || creates_) return local;
        for (const zavkl_sl_node_t* node = parser.scope_stack->top; node; node = node->next) {
            auto* scope = static_cast<Object*>(node->data);
            if (Entry* entry = scope->variables.find(name_, enclosing_hint_)) {
                // Mostly a global that a function reads: the local hint then fails at its first test.
                hint_ = kNowhere;
                return {scope, entry};
            }
        }
        return {};
    }

    static constexpr uint32_t kNowhere = UINT32_MAX;

    uint32_t enclosing_hint_ = 0;
};

// A variable of the object that one of the parser's fields names: @x or #x.
template <zavkl_obj_t* Parser::*kOwner>
class FieldPlace final : public Place {
public:
    using Place::Place;

    bool creates() const { return creates_; }

    [[gnu::always_inline]] Slot find(Parser& parser) override {
        return parser.*kOwner ? find_in(parser.*kOwner) : Slot{};
    }

    // An "init" gives each new object its variables in the same order, so a variable that is not there yet
    // usually goes where it went in the object before: at the table's end.
    [[gnu::always_inline]] Slot resolve(Parser& parser, Value& held) override {
        Object* owner = as_object(parser.*kOwner);
        if (!owner) [[unlikely]] {
            return no_owner(parser, held);
        }
        if (Entry* entry = owner->variables.at_hint(name_, hint_)) [[likely]] {
            return {owner, entry};
        }
        if (Entry* entry = creates_ ? owner->variables.add_at_end(name_, hint_) : nullptr)
            return {owner, entry};
        return resolve_slowly(owner, parser, held);
    }

    [[gnu::always_inline]] Slot resolve_quietly(Parser& parser) override {
        return {as_object(parser.*kOwner), entry_quietly(parser)};
    }

    // The variable, made if it is new and this is an assignment's target; null where there is no owner, or
    // no such variable to read. As resolve() does it, but without a Value for what it never raises.
    [[gnu::always_inline]] Entry* entry_quietly(Parser& parser) {
        Object* owner = as_object(parser.*kOwner);
        if (!owner) [[unlikely]] {
            return nullptr;
        }
        if (Entry* entry = owner->variables.at_hint(name_, hint_)) [[likely]] {
            return entry;
        }
        if (Entry* entry = creates_ ? owner->variables.add_at_end(name_, hint_) : nullptr) return entry;
        return entry_slowly(owner);
    }

    bool share(Object* shared, Parser& parser) { return share_in(*this, shared, parser); }
    bool copy(Cell unboxed, Parser& parser) { return copy_in(*this, unboxed, parser); }

    // Null unless the variable lies where it did last time.
    Entry* find_at_hint(Parser& parser) const {
        Object* owner = as_object(parser.*kOwner);
        return owner ? owner->variables.at_hint(name_, hint_) : nullptr;
    }
    Slot find_at_hints(Parser& parser) const { return {as_object(parser.*kOwner), find_at_hint(parser)}; }
    [[gnu::always_inline]] Entry* find_or_add_at_hint(Parser& parser) const {
        Object* owner = as_object(parser.*kOwner);
        if (!owner) [[unlikely]] {
            return nullptr;
        }
        if (Entry* entry = owner->variables.at_hint(name_, hint_)) [[likely]] {
            return entry;
        }
        return creates_ ? owner->variables.add_at_end(name_, hint_) : nullptr;
    }

private:
    [[gnu::noinline]] Entry* entry_slowly(Object* owner) {
        if (Entry* entry = find_in(owner).entry) return entry;
        if (!creates_) return nullptr;
        Entry* entry = &owner->variables.add(name_, Cell());
        hint_ = static_cast<uint32_t>(entry - owner->variables.first());
        return entry;
    }

    [[gnu::noinline]] Slot resolve_slowly(Object* owner, Parser& parser, Value& held) {
        if (const Slot slot = find_in(owner); slot.entry) return slot;
        const Slot slot = resolve_missing(owner, parser, held);
        if (slot.entry) hint_ = static_cast<uint32_t>(slot.entry - owner->variables.first());
        return slot;
    }

    [[gnu::cold]] Slot no_owner(Parser& parser, Value& held) const {
        held =
            raise(ZavScopeErrorClass,
                  kOwner == &Parser::self ? "Instance scope is not defined." : "Class scope is not defined.",
                  at_, parser);
        return {};
    }
};

using InstancePlace = FieldPlace<&Parser::self>;
using ClassPlace = FieldPlace<&Parser::current_class>;

// `@x = y` where y is a plain name, or `@x = literal` with a number, nil, true or false: a statement of the
// kind that an "init" which does nothing else is made of.
struct FieldStore {
    Name field = nullptr;
    Name local = nullptr;  // y, or null for a literal
    Glimpse literal;
};

// Whether the statement is such an assignment; if so, `store` tells which.
bool describes_field_store(Node* statement, FieldStore& store);

// How a node keeps its place: the two common kinds inside itself, where they are called directly.
template <typename P>
using KeptPlace = std::conditional_t<std::is_abstract_v<P>, P&, P>;

// The value of a variable.
template <typename P>
class Read final : public Node {
public:
    explicit Read(P* place) : place_(*place) {
        glimpse_depth = 1;
        if (kIsLocal) shape = Shape::Local;
        if (std::is_same_v<P, InstancePlace>) shape = Shape::Field;
    }

    // The common cases first, where the variable was last time: a living object, or a number that this
    // reading is the last to see. The rest is out of line, so that the registers it needs are saved for it
    // alone.
    Value evaluate(Parser& parser) override {
        if constexpr (!std::is_abstract_v<P>) {
            if (const auto [owner, entry] = place_.find_at_hints(parser); entry) [[likely]] {
                if (entry->cell.is_boxed()) {
                    if (!entry->cell.boxed()->dead()) [[likely]] {
                        return Value::of(entry->cell.boxed());
                    }
                } else if (entry->cell.glimpse().kind != Kind::None &&
                           reads_last_time(owner, *entry, parser)) {
                    return entry->cell.get_for_last_time();
                }
            }
        }
        return evaluate_generally(parser);
    }

    // Whether this read of the variable is its last, so that an unboxed number it holds need not be boxed:
    // nothing reads it after, and its scope, which no closure has captured, goes with the call.
    bool reads_last_time(const Object* owner, const Entry& entry, const Parser& parser) const {
        return is_last_ && owner == parser.local_scope && owner->uses == 1 && !entry.variable;
    }

    [[gnu::always_inline]] Glimpse glimpse(Parser& parser) override {
        const Entry* entry = place_.find(parser).entry;
        return entry ? entry->cell.glimpse() : Glimpse{};
    }

    const P& place() const { return place_; }

    // Each node stands in one place, told once; a reading placed before a replacement stays the last.
    void place_last_in_function(bool value_too) override {
        if (value_too) is_last_ = kIsLocal;
    }

    // For the value of `y = x` that the replacement of x follows: the assignment's reading is the last.
    void place_before_replacing(Name local, bool) override {
        if (kIsLocal && place_.name() == local) is_last_ = true;
    }

    // For an argument of a call of a script function that ends the function, read by nothing in the call
    // after it: the call is the variable's last reading. The same for an item of an Array literal that
    // ends the function, or that the replacement of the variable follows.
    void place_last_as_argument() { is_last_argument_ = kIsLocal; }
    bool is_last_argument() const { return is_last_argument_; }

    // Whether the number that the local variable holds unboxed may go to the callee's formal as it is: the
    // call reads it for the last time, and nobody else can see the variable, as for reads_last_time().
    bool passes_for_last_time(const Entry& entry, const Parser& parser) const {
        return is_last_argument_ && as_object(parser.local_scope)->uses == 1 && !entry.variable;
    }

private:
    static constexpr bool kIsLocal = std::is_same_v<P, LocalPlace>;

    [[gnu::noinline]] Value evaluate_generally(Parser& parser) {
        const auto [owner, entry] = place_.find(parser);
        if (!entry || entry->cell.glimpse().kind == Kind::None) [[unlikely]] {
            return resolve(parser);
        }
        return reads_last_time(owner, *entry, parser) ? entry->cell.get_for_last_time() : entry->cell.get();
    }

    [[gnu::noinline]] Value resolve(Parser& parser) {
        Value held;
        const Slot slot = place_.resolve(parser, held);
        if (!slot.entry) return held;
        Object* object = slot.entry->cell.object();
        return object ? Value::of(object) : Value::nil();
    }

    bool is_last_ = false;
    bool is_last_argument_ = false;
    KeptPlace<P> place_;
};

// A literal that may stay unboxed: a number that fits, nil, true or false.
class Constant final : public Node {
public:
    Constant(Glimpse value, const Location& at) : value_(value), at_(at) {
        glimpse_depth = 1;
        shape = Shape::Constant;
        makes_numbers = true;
    }

    Value evaluate(Parser& parser) override {
        return runtime.shortcuts ? Value::unboxed(value_) : instantiate_it(parser);
    }

    Glimpse glimpse(Parser&) override { return value_; }

    Glimpse value() const { return value_; }

private:
    Value instantiate_it(Parser& parser) const;

    Glimpse value_;
    Location at_;
};

// A formal in a glance (Routine::glance): the glimpse of its argument. Glances are only glimpsed.
class GlancedFormal final : public Node {
public:
    explicit GlancedFormal(size_t place) : place_(place) {
        glimpse_depth = 1;
        shape = Shape::Glanced;
    }

    Value evaluate(Parser& parser) override {
        const Glimpse seen = glimpse(parser);
        return seen.kind == Kind::Object ? Value::of(seen.object()) : Value::unboxed(seen);
    }

    Glimpse glimpse(Parser&) override { return glanced_arguments[place_]; }

private:
    size_t place_;
};

inline bool is_leaf(const Node* node) {
    return node->shape == Node::Shape::Local || node->shape == Node::Shape::Constant;
}

// Like look() for a leaf, but it gives up rather than call anything.
[[gnu::always_inline]] inline Glimpse look_at_leaf(Node* leaf, Parser& parser) {
    if (leaf->shape == Node::Shape::Constant) return static_cast<Constant*>(leaf)->glimpse(parser);
    const Entry* entry = static_cast<Read<LocalPlace>*>(leaf)->place().find_at_hint(parser);
    return entry ? entry->cell.glimpse() : Glimpse{};
}

// The leaves of a calculation in a glance: its formals and literals.
inline bool is_glanced_leaf(const Node* node) {
    return node->shape == Node::Shape::Glanced || node->shape == Node::Shape::Constant;
}

// Like look() for such a leaf, without a call.
[[gnu::always_inline]] inline Glimpse look_at_glanced_leaf(Node* leaf, Parser& parser) {
    if (leaf->shape == Node::Shape::Glanced) return static_cast<GlancedFormal*>(leaf)->glimpse(parser);
    return static_cast<Constant*>(leaf)->glimpse(parser);
}

[[gnu::always_inline]] inline Glimpse look(Node* node, Parser& parser) {
    if (node->shape == Node::Shape::Local) return static_cast<Read<LocalPlace>*>(node)->glimpse(parser);
    if (node->shape == Node::Shape::Constant) return static_cast<Constant*>(node)->glimpse(parser);
    return node->glimpse(parser);
}

// What evaluating the node would give unboxed, told without evaluating it: a new number, or a literal nil,
// true or false. Nothing otherwise.
[[gnu::always_inline]] inline Glimpse glimpse_unboxed(Node* node, Parser& parser) {
    if (!node->makes_numbers || !node->can_glimpse()) return {};
    const Glimpse value = look(node, parser);
    const bool literal = node->shape == Node::Shape::Constant && value.kind < Kind::Object;
    return literal || value.is_number() ? value : Glimpse{};
}

}  // namespace zav::eval
