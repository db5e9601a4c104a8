// Binary and unary operators. Each is a method of its left or only operand.
//
// Between numbers the evaluator works out the everyday cases itself, and so it does for String's "+" and
// "<<": a chain of "+" that starts with a new String grows that one String, and a literal text on the
// right is read where it is, without a String of its own. It also compares two Strings, a literal on the
// right read where it is as well, and two Symbols, and does the arithmetic of BigIntegers and Complex
// numbers, while those operators are the built-in ones.
#include "interpreter/eval/operators.hpp"

#include "classes/elements.hpp"
#include "classes/numbers/exact.hpp"
#include "classes/numbers/text.hpp"
#include "classes/text/string.hpp"
#include "classes/text/symbol.hpp"
#include "interpreter/eval/access.hpp"
#include "interpreter/eval/compiler.hpp"
#include "interpreter/eval/length.hpp"

namespace zav::eval {
namespace {

// The operator of exact.hpp for a node's arithmetic operator.
template <uint32_t kOp>
inline constexpr zav::Operator exact_operator = kOp == AST_TYPE_PLUS    ? zav::Operator::Add
                                                : kOp == AST_TYPE_MINUS ? zav::Operator::Subtract
                                                : kOp == AST_TYPE_MULT  ? zav::Operator::Multiply
                                                                        : zav::Operator::Divide;

// Whether the value is an unboxed Integer or has a BigInteger's data, as the receiver of exact_arithmetic(),
// which tells the rest. A boxed Integer takes the road of Operator::calculate_exactly(), which sees it too.
inline bool is_exact_number(Value& value) {
    return value.kind() == Kind::Integer ||
           (value.kind() == Kind::Object && value.object()->inline_type == ZAV_DTYPE_BIGINTEGER);
}

class Binary : public Node {
protected:
    // What the right side of `<<` is where the Array is a local variable's, for an append without a call
    // (appended_at_hand). A Calculation is one whose glimpse shows a new number, as `i * 2` does.
    enum class AtHand : uint8_t { None, Literal, Local, Element, Calculation };

public:
    Binary(uint32_t type, Node* left, Node* right, const Location& at)
        : left_(left), right_(right), operator_(type, at) {
        glimpse_through({left, right});
        makes_numbers = true;
    }

protected:
    template <uint32_t kOp>
    [[gnu::noinline]] Value evaluate_operands(Parser& parser) {
        Value left = left_->evaluate(parser);
        if (left.is_raised()) return left;
        left.make_single();
        return evaluate_right<kOp>(parser, left);
    }

    template <uint32_t kOp>
    [[gnu::always_inline]] Value evaluate_right(Parser& parser, Value& left) {
        Value right = operator_.operand(parser, right_);
        if (right.is_raised()) return right;
        return combine<kOp>(parser, left, std::move(right));
    }

    // Two numbers first; the rest out of line, so that the registers it needs are saved for it alone.
    template <uint32_t kOp>
    [[gnu::always_inline]] Value combine(Parser& parser, Value& left, Value&& right) {
        const Glimpse result =
            runtime.shortcuts ? calculate<kOp>(left.glimpse(), right.glimpse()) : Glimpse{};
        if (result.kind != Kind::None) [[likely]] {
            if constexpr (kCalculatedExactly<kOp>) beyond_glimpses_ = false;
            return value_of(result);
        }
        return combine_generally<kOp>(parser, left, right);
    }

    // Two Strings or Symbols compared give their answer before the numbers are tried, and leave the node
    // free to glimpse, as a comparison of them is a glimpse.
    template <uint32_t kOp>
    [[gnu::noinline]] Value combine_generally(Parser& parser, Value& left, Value& right) {
        if constexpr (kOp == AST_TYPE_CMP || is_comparison(kOp)) {
            if (left.kind() == Kind::Object) {
                if (const Glimpse order = operator_.compare_objects(left.object(), right.glimpse());
                    order.kind != Kind::None) {
                    beyond_glimpses_ = false;
                    return value_of(order);
                }
            }
        }
        if constexpr (kCalculatedExactly<kOp>) {
            beyond_glimpses_ = true;
            if (Value exact = calculate_exactly<kOp>(left, right, replaced(parser, left));
                !exact.is_nothing())
                return exact;
        }
        if constexpr (kOp == AST_TYPE_PLUS || kOp == AST_TYPE_LSHIFT) {
            if (Value joined = operator_.join(left, right, replaced(parser, left)); !joined.is_nothing())
                return joined;
        }
        if constexpr (kOp == AST_TYPE_LSHIFT) return append_or_send(parser, left, std::move(right));
        return operator_.call(parser, left, std::move(right));
    }

    // What calculate_exactly() gives, but that the sum, difference, product or quotient of an Integer or
    // BigInteger receiver goes to its operator's own function (exact.hpp) at once, as the operator is known
    // here, and a comparison's order becomes its answer by that operator: the BigIntegers of a loop meet
    // no dispatch on the operator on their way to GMP and back.
    template <uint32_t kOp>
    [[gnu::always_inline]] Value calculate_exactly(Value& left, Value& right, int64_t replaced) const {
        if constexpr (kOp == AST_TYPE_PLUS || kOp == AST_TYPE_MINUS || kOp == AST_TYPE_MULT ||
                      kOp == AST_TYPE_DIV) {
            if (runtime.shortcuts && is_exact_number(left))
                return exact_arithmetic<exact_operator<kOp>>(left, right, replaced);
        } else if constexpr (kOp == AST_TYPE_CMP || is_comparison(kOp)) {
            if (runtime.shortcuts && is_exact_number(left)) return exact_comparison<kOp>(left, right);
        }
        return operator_.calculate_exactly(left, right, replaced);
    }

    template <uint32_t kOp>
    [[gnu::always_inline]] static Value exact_comparison(Value& left, Value& right) {
        const std::optional<int> order = exact_order(left, right);
        return order ? value_of(compare<kOp>(*order, 0)) : Value();
    }

    // `array << value` where the left side shows a plain Array, without the call of its "<<". False, with
    // nothing evaluated, when it does not show one.
    [[gnu::always_inline]] bool appended(Parser& parser, Value& result) {
        const Glimpse left = left_->can_glimpse() ? look(left_, parser) : Glimpse{};
        if (left.kind != Kind::Object || !if_exactly<Array>(left.object())) return false;
        left_was_array_ = true;
        Value receiver = Value::of(left.object());
        Value right = appends_last_reading_ ? last_reading(parser, left.object()) : appended_value(parser);
        result = right.is_raised() ? std::move(right) : append_or_send(parser, receiver, std::move(right));
        return true;
    }

    // The right operand as evaluating it gives it: a new number that its glimpse shows, as in `@items << x *
    // 2`, without the evaluation that would glimpse it and make the Value. The rest is evaluated.
    Value appended_value(Parser& parser) const {
        if (appended_ == Appended::Number) {
            if (const Glimpse number = glimpse_unboxed(right_, parser); number.kind != Kind::None)
                return Value::unboxed(number);
        }
        return operator_.operand(parser, right_);
    }

    // `array << x` where the next statement replaces the local x at once: x's number as it stands, not
    // boxed for the Array to share, where nothing can see the variable or the Array meanwhile. Otherwise
    // the right operand as it is read.
    [[gnu::noinline]] Value last_reading(Parser& parser, const Object* array) const {
        const Entry* entry = static_cast<Read<LocalPlace>*>(right_)->place().find_at_hint(parser);
        const Glimpse number = entry && !entry->variable && !entry->cell.is_boxed() && !array->extras
                                   ? entry->cell.glimpse()
                                   : Glimpse{};
        return number.is_number() ? Value::unboxed(number) : operator_.operand(parser, right_);
    }

    // `array << value` as a statement, where the value is a new number, a literal, a local variable or an
    // element among local variables: it goes to the end of a plain Array that nobody listens to, and so no
    // signal can run code that might let go of the Array. An element or a variable's object is shared, as
    // its read would share it. False, with nothing done, otherwise.
    bool appended_without_value(Parser& parser) {
        if (appended_ == Appended::Generally) return false;
        const Glimpse left = look(left_, parser);
        Object* container = left.kind == Kind::Object && !left.object()->extras ? left.object() : nullptr;
        ArrayData* array = container ? if_exactly<Array>(container) : nullptr;
        left_was_array_ = array;
        if (!array) return false;
        if (appended_ == Appended::Element) {
            Object* shared = element_among_leaves(right_, parser).share();
            return shared && !array->append(container, Value::of(shared));
        }
        if (appended_ == Appended::Local) {
            Value element = local_as_read(parser);
            return !element.is_nothing() && !array->append(container, std::move(element));
        }
        const Glimpse right = glimpse_unboxed(right_, parser);
        return right.kind != Kind::None && !array->append(container, Value::unboxed(right));
    }

    // What the right side gives as reading it would, where that takes no call: a literal; a new number that
    // a calculation's glimpse shows; an element among local variables that holds an object; a local
    // variable's object, or its number where this reading is its last (local_as_read). An object shows as
    // itself, a box too. Nothing otherwise, and for a local whose number reading it would box, its entry in
    // `boxed_first`.
    template <AtHand kAtHand>
    [[gnu::always_inline]] Glimpse appended_at_hand(Parser& parser, Entry*& boxed_first) const {
        if constexpr (kAtHand == AtHand::Literal) return static_cast<Constant*>(right_)->glimpse(parser);
        if constexpr (kAtHand == AtHand::Calculation) return glimpse_unboxed(right_, parser);
        if constexpr (kAtHand == AtHand::Element)
            return as_itself(element_among_leaves(right_, parser).held());
        const auto* read = static_cast<Read<LocalPlace>*>(right_);
        Entry* entry = read->place().find_at_hint(parser);
        if (!entry) return {};
        if (entry->cell.is_boxed())
            return as_itself(entry->cell.boxed()->dead() ? nullptr : entry->cell.boxed());
        const Glimpse number = entry->cell.glimpse();
        if (!number.is_number()) return {};
        if ((appends_last_reading_ && !entry->variable) ||
            read->reads_last_time(as_object(parser.local_scope), *entry, parser))
            return number;
        boxed_first = entry;
        return {};
    }

    static Glimpse as_itself(Object* object) {
        return object ? Glimpse{Kind::Object, reinterpret_cast<uint64_t>(object)} : Glimpse{};
    }

    // What reading the local on the right gives, where it lies at its hint in the function's own scope and
    // holds something: a number read for the last time as it is (last_reading's, or the variable's last
    // reading in the function), else the variable's object, boxed in place if need be. Nothing otherwise.
    [[gnu::always_inline]] Value local_as_read(Parser& parser) const {
        const auto* read = static_cast<Read<LocalPlace>*>(right_);
        Entry* entry = read->place().find_at_hint(parser);
        if (!entry || entry->cell.glimpse().kind == Kind::None) return {};
        const bool read_last =
            !entry->cell.is_boxed() &&
            ((appends_last_reading_ && !entry->variable && entry->cell.glimpse().is_number()) ||
             read->reads_last_time(as_object(parser.local_scope), *entry, parser));
        return read_last ? entry->cell.get_for_last_time() : entry->cell.get();
    }

    // What Array's "<<" does, while it is the built-in one: one value goes to the end, and the Array is the
    // result. Anything else is sent.
    Value append_or_send(Parser& parser, Value& left, Value&& right) {
        ArrayData* array = runtime.shortcuts && left.kind() == Kind::Object && right.kind() != Kind::None &&
                                   right.kind() != Kind::List
                               ? if_exactly<Array>(left.object())
                               : nullptr;
        if (!array) return operator_.call(parser, left, std::move(right));
        right.make_single();
        if (const Error error = array->append(left.object(), std::move(right))) [[unlikely]] {
            Value result;
            leave_call(error, result, operator_.location(), operator_.name()->c_str(), parser);
            return result;
        }
        return std::move(left);
    }

    // `x = x + y`, or `x = x + y + z`: the left operands begin with the local that the assignment of the
    // value replaces, so a String or BigInteger that nobody else holds may become the result, as for
    // `x += y`. Further down the chain only where nothing after it reads the variable, which would see
    // the result in place of the object that it held.
    const Node* place_as_update_of(Name variable, Shape kind) override {
        if (reads_variable(left_, variable, kind)) {
            updated_ = left_;
        } else if (right_is_quiet_beside(variable)) {
            updated_ = left_->place_as_update_of(variable, kind);
        }
        return updated_;
    }

    // Whether the right operand runs nothing and reads no variable named `variable`: a literal or a local
    // of another name.
    virtual bool right_is_quiet_beside(Name variable) const {
        return right_ && (right_->shape == Shape::Constant ||
                          (right_->shape == Shape::Local && !reads_variable(right_, variable, Shape::Local)));
    }

    static bool reads_variable(const Node* node, Name variable, Shape kind) {
        if (node->shape != kind) return false;
        if (kind == Shape::Local)
            return static_cast<const Read<LocalPlace>*>(node)->place().name() == variable;
        return kind == Shape::Field &&
               static_cast<const Read<InstancePlace>*>(node)->place().name() == variable;
    }

    // How many holders of the left operand are about to hold the result instead: the variable, where it
    // still holds that object and nobody watches it.
    int64_t replaced(Parser& parser, Value& left) const {
        if (!updated_ || left.kind() != Kind::Object) return 0;
        const Entry* entry =
            updated_->shape == Shape::Local
                ? static_cast<const Read<LocalPlace>*>(updated_)->place().find_at_hint(parser)
                : static_cast<const Read<InstancePlace>*>(updated_)->place().find_at_hint(parser);
        return entry && !entry->variable && entry->cell.is_boxed() && entry->cell.boxed() == left.object();
    }

    Node* left_;
    Node* right_;
    // The value of a literal operand beside a local, or on the right of something else, for the nodes of
    // those shapes: read beside the operands rather than through the literal's node.
    Glimpse literal_;
    Operator operator_;

    // Whether the last operands were no everyday numbers (BigIntegers, say), so that a glimpse would give up.
    // Then evaluate() does not try one first, which would look at the operands twice, and a glimpse between
    // leaves that are no numbers gives up at once. Only the operators that calculate_exactly() knows keep
    // it, and it is a hint: combine() works from the values it gets.
    bool beyond_glimpses_ = false;

    // Whether the left side of `<<` was a plain Array when it was last looked at: a hint for perform(),
    // which does not look for one again where it keeps meeting Strings.
    bool left_was_array_ = true;

    // What the right side of `<<` is, for an append without a Value.
    enum class Appended : uint8_t { Generally, Number, Local, Element };
    Appended appended_ = Appended::Generally;
    AtHand at_hand_ = AtHand::None;

    // Whether the right side of `<<` is a local that the next statement replaces (last_reading).
    bool appends_last_reading_ = false;

    const Node* updated_ = nullptr;  // the variable that the value replaces, see place_as_update_of
};

template <uint32_t kOp>
class BinaryOf : public Binary {
public:
    BinaryOf(Node* left, Node* right, const Location& at) : Binary(kOp, left, right, at) {
        if (kOp == AST_TYPE_LSHIFT && right->makes_numbers) appended_ = Appended::Number;
        if (kOp == AST_TYPE_LSHIFT && right->shape == Shape::Local) appended_ = Appended::Local;
        if (kOp == AST_TYPE_LSHIFT && right->shape == Shape::Element) appended_ = Appended::Element;
        if (left->glimpse_depth == 0) appended_ = Appended::Generally;
        if (appended_ != Appended::Generally && left->shape == Shape::Local) {
            if (appended_ == Appended::Number && right->glimpse_depth > 0) at_hand_ = AtHand::Calculation;
            if (right->shape == Shape::Constant) at_hand_ = AtHand::Literal;
            if (right->shape == Shape::Local) at_hand_ = AtHand::Local;
            if (right->shape == Shape::Element) at_hand_ = AtHand::Element;
        }
    }

    Value evaluate(Parser& parser) final {
        if constexpr (kOp == AST_TYPE_LSHIFT) {
            if (Value result; runtime.shortcuts && appended(parser, result)) return result;
        }
        if (can_glimpse() && !(kCalculatedExactly<kOp> && beyond_glimpses_)) {
            if (const Glimpse result = glimpse(parser); result.kind != Kind::None) return value_of(result);
        }
        return evaluate_operands<kOp>(parser);
    }

    // An append whose value is at hand first; the rest out of line, so that the registers it needs are
    // saved for it alone.
    bool perform(Parser& parser, Value& leaving) final {
        if constexpr (kOp == AST_TYPE_LSHIFT) {
            if (left_was_array_ && runtime.shortcuts) {
                if (at_hand_ == AtHand::Element)
                    return this->template perform_append_at_hand<AtHand::Element>(parser, leaving);
                if (at_hand_ == AtHand::Local)
                    return this->template perform_append_at_hand<AtHand::Local>(parser, leaving);
                if (at_hand_ == AtHand::Literal)
                    return this->template perform_append_at_hand<AtHand::Literal>(parser, leaving);
                if (at_hand_ == AtHand::Calculation) return this->perform_append_calculated(parser, leaving);
            }
            return this->perform_append(parser, leaving);
        }
        return Node::perform(parser, leaving);
    }

    // `array << x` as a statement before `x += 1`: the Array's "<<" is built-in work that sees nothing of the
    // variable. `array << P.new(x)` or `array << [x, 1]` leave it to their right side.
    void place_before_replacing(Name local, bool as_statement) override {
        const auto named = [&](const Node* node) {
            return node->shape == Shape::Local &&
                   static_cast<const Read<LocalPlace>*>(node)->place().name() == local;
        };
        if (kOp != AST_TYPE_LSHIFT || !is_leaf(this->left_) || named(this->left_)) return;
        if (!named(this->right_)) return this->right_->place_before_replacing(local, false);
        this->appends_last_reading_ = as_statement;
    }

    [[gnu::noinline]] Glimpse glimpse(Parser& parser) override { return glimpse_with<look>(parser); }

protected:
    // `array << value` as a statement, where the Array is a local variable's and nobody listens to it, and
    // the value can be had without a call (appended_at_hand): the new cell takes it, with nothing to call
    // while the Array has room left, and else with the growth out of line. A local's number that has to be
    // boxed first is appended out of line too. Anything else goes as perform_append() has it, but for a
    // calculation that a glimpse could not tell, which is evaluated at once rather than glimpsed again.
    template <AtHand kAtHand>
    [[gnu::always_inline]] bool perform_append_at_hand(Parser& parser, Value& leaving) {
        const Glimpse left = look_at_leaf(left_, parser);
        Object* container = left.kind == Kind::Object && !left.object()->extras ? left.object() : nullptr;
        ArrayData* array = container ? if_exactly<Array, true>(container) : nullptr;
        if (!array) return perform_append(parser, leaving);
        Entry* boxed_first = nullptr;
        const Glimpse value = appended_at_hand<kAtHand>(parser, boxed_first);
        if (boxed_first) return append_boxed(parser, leaving, container, *boxed_first);
        if (value.kind == Kind::None) {
            if constexpr (kAtHand == AtHand::Calculation) return Node::perform(parser, leaving);
            return perform_append(parser, leaving);
        }
        if (!array->appends_in_room()) return append_growing(parser, leaving, container, value);
        array->append_in_room(value.kind == Kind::Object ? Cell::hold(value.object())
                                                         : Cell::of_number(value));
        return false;
    }

    // The same for a calculation, out of line, as the registers that its glimpse needs would cost the other
    // appends their own.
    [[gnu::noinline]] bool perform_append_calculated(Parser& parser, Value& leaving) {
        return perform_append_at_hand<AtHand::Calculation>(parser, leaving);
    }

    // The same where the Array has to grow, or has no room yet. Where that fails, the general road tells
    // why. Making room runs nothing, so the value is still at hand.
    [[gnu::noinline]] bool append_growing(Parser& parser, Value& leaving, Object* container, Glimpse value) {
        ArrayData* array = data_of<Array>(container);
        if (!array->makes_room_for_one()) return perform_append(parser, leaving);
        array->append_in_room(value.kind == Kind::Object ? Cell::hold(value.object())
                                                         : Cell::of_number(value));
        return false;
    }

    // The same for a local's number, boxed in place as reading it boxes it, for the Array to share.
    [[gnu::noinline]] bool append_boxed(Parser& parser, Value& leaving, Object* container, Entry& local) {
        Object* shared = local.cell.object();
        if (shared && !data_of<Array>(container)->append(container, Value::of(shared))) return false;
        return perform_append(parser, leaving);
    }

    [[gnu::noinline]] bool perform_append(Parser& parser, Value& leaving) {
        if (left_was_array_ && runtime.shortcuts && appended_without_value(parser)) return false;
        return Node::perform(parser, leaving);
    }

    // The glimpse, with each operand looked at by `kLook`.
    // A comparison of a String or a Symbol is a glimpse too, out of line.
    template <Glimpse (*kLook)(Node*, Parser&)>
    [[gnu::always_inline]] Glimpse glimpse_with(Parser& parser) {
        const Glimpse left = kLook(left_, parser);
        if constexpr (kOp == AST_TYPE_CMP || is_comparison(kOp)) {
            if (left.kind == Kind::Object) [[unlikely]] {
                return glimpse_beside_object<kLook>(parser, left.object());
            }
        }
        if (left.kind == Kind::None || left.kind == Kind::Object) return {};
        return calculate<kOp>(left, kLook(right_, parser));
    }

    template <Glimpse (*kLook)(Node*, Parser&)>
    [[gnu::noinline]] Glimpse glimpse_beside_object(Parser& parser, Object* left) {
        return operator_.compare_objects(left, kLook(right_, parser));
    }
};

// Like look_at_leaf() for a leaf that is known to be a local variable (kLocal) or a literal.
template <bool kLocal>
[[gnu::always_inline]] inline Glimpse leaf(Node* node, Parser& parser) {
    if constexpr (!kLocal) return static_cast<Constant*>(node)->value();
    return static_cast<Read<LocalPlace>*>(node)->place().glimpse_at_hints(parser);
}

// Between two leaves, as most operators stand, the usual case needs neither a call nor a stack frame. Which
// leaf is a local and which a literal is known when the node is made, so that neither is asked, and two
// locals are found in a table that is looked up once.
template <uint32_t kOp, bool kLeftLocal, bool kRightLocal>
class BinaryOfLeaves final : public BinaryOf<kOp> {
public:
    BinaryOfLeaves(Node* left, Node* right, const Location& at) : BinaryOf<kOp>(left, right, at) {
        if constexpr (kLeftLocal != kRightLocal)
            this->literal_ = static_cast<Constant*>(kLeftLocal ? right : left)->value();
    }

    // Two literals are read through their nodes.
    Glimpse glimpse(Parser& parser) override {
        const Glimpse left = kLeftLocal ? leaf<true>(this->left_, parser)
                                        : (kRightLocal ? this->literal_ : leaf<false>(this->left_, parser));
        const Glimpse right = kRightLocal ? leaf<true>(this->right_, parser)
                                          : (kLeftLocal ? this->literal_ : leaf<false>(this->right_, parser));
        if (left.kind == Kind::Integer && right.kind == Kind::Integer)
            return calculate_integers<kOp>(left.integer(), right.integer());
        if (left.kind == Kind::Float && right.kind == Kind::Float)
            return calculate_reals<kOp>(left.real(), right.real());
        if (left.is_number() && right.is_number()) return calculate_reals<kOp>(as_real(left), as_real(right));
        if (kCalculatedExactly<kOp> && this->beyond_glimpses_) return {};
        return BinaryOf<kOp>::glimpse(parser);
    }
};

// With a leaf on the right of something else, as in `x * y + c` or `2.0 * x * y`: the leaf is read without a
// test of its shape, a local as its node would glimpse it, in the scopes around as well.
template <uint32_t kOp, bool kLocal>
class BinaryBeforeLeaf final : public BinaryOf<kOp> {
public:
    BinaryBeforeLeaf(Node* left, Node* right, const Location& at) : BinaryOf<kOp>(left, right, at) {
        if constexpr (!kLocal) this->literal_ = static_cast<Constant*>(right)->value();
    }

    // A power calls the library, across which the literal beside the node would be kept in a register that
    // has to be saved, so it is read where it lies instead.
    Glimpse glimpse(Parser& parser) override {
        const Glimpse left = look(this->left_, parser);
        if (left.kind == Kind::None || left.kind == Kind::Object) return {};
        if constexpr (kLocal)
            return calculate<kOp>(left, static_cast<Read<LocalPlace>*>(this->right_)->glimpse(parser));
        if constexpr (kOp == AST_TYPE_POW)
            return calculate<kOp>(left, static_cast<Constant*>(this->right_)->value());
        return calculate<kOp>(left, this->literal_);
    }
};

// With `x.count()` or `x.size()` on one side (the left one for kLengthFirst) and a leaf on the other, as in
// `i < items.count()`, `items.count() - 1` or `items.count() == 0`: the length is read in place, without
// the call of its node, and the leaf as between two leaves. A local that does not lie at its hints is looked
// for as the operator's own glimpse looks for it.
template <uint32_t kOp, bool kLengthFirst, bool kLeafLocal>
class BinaryOfLength final : public BinaryOf<kOp> {
public:
    BinaryOfLength(Node* left, Node* right, const Location& at) : BinaryOf<kOp>(left, right, at) {
        copy_length_of_call(call_, length_);
    }

    // A length and an Integer first; anything else out of line, so that the registers it needs are saved for
    // it alone. Where the call has stopped measuring, as beside a class's own "size", nothing at once.
    Glimpse glimpse(Parser& parser) override {
        int64_t length;
        if (!length_.measures(parser, length)) [[unlikely]] {
            return length_.stopped() ? Glimpse{} : glimpse_otherwise(parser, false, 0);
        }
        const Glimpse other = leaf<kLeafLocal>(other_, parser);
        if (other.kind != Kind::Integer) [[unlikely]] {
            return glimpse_otherwise(parser, true, length);
        }
        return kLengthFirst ? calculate_integers<kOp>(length, other.integer())
                            : calculate_integers<kOp>(other.integer(), length);
    }

private:
    // The length as its call's glimpse tells it, where it was not `measured`, and the leaf as the operator's
    // own glimpse looks for it, also where a local does not lie at its hints.
    [[gnu::noinline]] Glimpse glimpse_otherwise(Parser& parser, bool measured, int64_t length) const {
        const Glimpse measure = measured ? Glimpse::of(length) : call_->glimpse(parser);
        if (measure.kind == Kind::None) return {};
        const Glimpse other = look(other_, parser);
        return kLengthFirst ? calculate<kOp>(measure, other) : calculate<kOp>(other, measure);
    }

    Length length_;
    Node* call_ = kLengthFirst ? this->left_ : this->right_;
    Node* other_ = kLengthFirst ? this->right_ : this->left_;
};

// With an element among leaves on either side, as in `a[i] < b[j]` or `a[i] % 1000`: the element is read in
// place, without the call of its node.
template <uint32_t kOp>
class BinaryOfElements final : public BinaryOf<kOp> {
public:
    using BinaryOf<kOp>::BinaryOf;

    Glimpse glimpse(Parser& parser) override { return this->template glimpse_with<look_at_operand>(parser); }
};

// Between the formals and literals of a glance, as in `a % 1000` or `x * x`: the arguments' glimpses are read
// in place, without the call of each formal's node.
template <uint32_t kOp>
class BinaryOfGlancedLeaves final : public BinaryOf<kOp> {
public:
    using BinaryOf<kOp>::BinaryOf;

    Glimpse glimpse(Parser& parser) override {
        return this->template glimpse_with<look_at_glanced_leaf>(parser);
    }
};

// `text + "literal"`, `text << "literal"` and `text == "literal"` with the other comparisons. A comparison
// of a String that can be glimpsed answers as a glimpse, as that of two numbers does.
template <uint32_t kOp>
class BinaryWithText final : public Binary {
    static constexpr bool kJoins = kOp == AST_TYPE_PLUS || kOp == AST_TYPE_LSHIFT;

public:
    BinaryWithText(Node* left, Node* right, std::string_view text, const Location& at)
        : Binary(kOp, left, right, at), text_(text) {
        if constexpr (!kJoins) glimpse_through({left});
    }

    Value evaluate(Parser& parser) override {
        if constexpr (!kJoins) {
            if (can_glimpse()) {
                if (const Glimpse order = glimpse(parser); order.kind != Kind::None) return value_of(order);
            }
        }
        Value left = left_->evaluate(parser);
        if (left.is_raised()) return left;
        left.make_single();
        if constexpr (kJoins) {
            if (Value joined = operator_.join(left, text_, replaced(parser, left)); !joined.is_nothing())
                return joined;
        } else {
            if (Value order = operator_.compare_texts(left, text_); !order.is_nothing()) return order;
        }
        return evaluate_right<kOp>(parser, left);
    }

    bool perform(Parser& parser, Value& leaving) override {
        if constexpr (kOp == AST_TYPE_LSHIFT) {
            if (appended_in_place(parser)) return false;
        }
        return Node::perform(parser, leaving);
    }

    Glimpse glimpse(Parser& parser) override {
        if constexpr (kJoins) return {};
        const Glimpse left = look(left_, parser);
        return left.kind == Kind::Object ? operator_.compare_texts(left.object(), text_) : Glimpse{};
    }

private:
    // `text << "literal"` as a statement, where the left side shows a String that String's own "<<" would
    // grow: it grows in place, and the String is not shared for a value that nobody takes. The left side
    // holds it meanwhile, and an append runs nothing. False, with nothing done, otherwise.
    bool appended_in_place(Parser& parser) {
        if (!left_->can_glimpse()) return false;
        const Glimpse left = look(left_, parser);
        StringData* text = left.kind == Kind::Object ? operator_.joinable(left.object()) : nullptr;
        if (!text) return false;
        text->append(text_);
        return true;
    }

    bool right_is_quiet_beside(Name) const override { return true; }

    std::string text_;
};

// `kind == 'sum'`, `'sum' != kind` and the like, with a Symbol literal on the right or (kSymbolFirst) on the
// left. The literal always gives the one Symbol of its name, which the table keeps until the heap stops, so
// the node finds it once and then gives that Symbol as its evaluation would, and the comparison of it with a
// String or a Symbol is a glimpse. The Symbol may have become an instance of another class since, which
// the comparison sees.
template <uint32_t kOp, bool kSymbolFirst>
class BinaryWithSymbol final : public Binary {
public:
    BinaryWithSymbol(Node* left, Node* right, std::string_view name, const Location& at)
        : Binary(kOp, left, right, at), name_(name) {
        glimpse_through({kSymbolFirst ? right : left});
    }

    Value evaluate(Parser& parser) override {
        if (!symbol_ || !runtime.shortcuts) return evaluate_first(parser);
        if (can_glimpse()) {
            if (const Glimpse truth = glimpse(parser); truth.kind != Kind::None) return value_of(truth);
        }
        Value symbol = Value::of(symbol_);
        if constexpr (kSymbolFirst) {
            Value right = operator_.operand(parser, right_);
            if (right.is_raised()) return right;
            return combine_generally<kOp>(parser, symbol, right);
        } else {
            Value left = left_->evaluate(parser);
            if (left.is_raised()) return left;
            left.make_single();
            return combine_generally<kOp>(parser, left, symbol);
        }
    }

    Glimpse glimpse(Parser& parser) override {
        if (!symbol_) return {};
        const Glimpse other = look(kSymbolFirst ? right_ : left_, parser);
        if constexpr (kSymbolFirst) return operator_.compare_objects(symbol_, other);
        return other.kind == Kind::Object ? operator_.compare_objects(other.object(), Glimpse::of(symbol_))
                                          : Glimpse{};
    }

private:
    // The general road, which also finds the Symbol, where the shortcuts hold, for the evaluations after.
    [[gnu::noinline]] Value evaluate_first(Parser& parser) {
        if (runtime.shortcuts && !symbol_) {
            if (Result<Value> made = make_symbol(name_); !made.error()) symbol_ = made.value().object();
        }
        return evaluate_operands<kOp>(parser);
    }

    std::string name_;
    Object* symbol_ = nullptr;
};

// `"literal" + "literal"`: while String's "+" is the built-in one, the sum is a new String of both texts,
// made at once with the capacity that "+" records, without a String of the first literal; nobody could see
// that String, nor its "init". Otherwise the operator is evaluated as it stands.
class SumOfLiterals final : public Node {
public:
    SumOfLiterals(Node* general, std::string_view first, std::string_view second)
        : general_(general),
          texts_(std::max(first.size() + second.size(), StringData::kShortBlock), '\0'),
          first_(first.size()),
          second_(second.size()),
          capacity_(StringData::capacity_of_sum(first.size(), second.size())) {
        texts_.replace(0, first.size() + second.size(), std::string(first).append(second));
    }

    Value evaluate(Parser& parser) override {
        if (runtime.shortcuts && capacity_ > 1 && capacity_ <= StringData::kShortBlock) [[likely]] {
            return new_short_string(texts_.data(), first_ + second_, capacity_);
        }
        if (runtime.shortcuts) {
            if (Result<Value> sum = string_sum({texts_.data(), first_}, {texts_.data() + first_, second_});
                !sum.error())
                return std::move(sum.value());
        }
        return general_->evaluate(parser);
    }

private:
    Node* general_;
    std::string texts_;  // the sum, padded with NULs to a short block
    size_t first_;
    size_t second_;
    size_t capacity_;
};

// What the built-in "to_s" of an Integer or a Float gives; empty for anything else.
std::string_view text_of(const Glimpse& number, NumberText& room) {
    return number.kind == Kind::Integer ? integer_text(number.integer(), room)
           : number.kind == Kind::Float ? float_text(number.real(), room)
                                        : std::string_view();
}

// `x.to_s()` of an Integer or a Float that can be glimpsed: its text goes straight into a new String, while
// their "to_s" is the built-in one. Anything else makes the call, which evaluates `x` as it always did.
class TextOfNumber final : public Node {
public:
    TextOfNumber(Node* number, Node* call) : number_(number), call_(call) {}

    Value evaluate(Parser& parser) override {
        if (!met_others_ && number_->can_glimpse()) return text_or_call(parser);
        return call_->evaluate(parser);
    }

private:
    // Apart, so that the call above needs no frame.
    [[gnu::noinline]] Value text_or_call(Parser& parser) {
        NumberText room;
        if (const std::string_view text = text_of(look(number_, parser), room); !text.empty())
            return new_string(text, room.size());
        met_others_ = true;
        return call_->evaluate(parser);
    }

    Node* number_;
    Node* call_;
    // Whether a glimpse showed no number once: a site that sends "to_s" to other objects does not look at
    // them twice each time.
    bool met_others_ = false;
};

// `text + x.to_s()` and `text << x.to_s()`: the text of an Integer or a Float goes straight into the
// String, while their "to_s" is the built-in one.
template <uint32_t kOp>
class BinaryWithNumberText : public Binary {
public:
    // The call of "to_s" is this node's own, so it has no right operand of its own.
    BinaryWithNumberText(Node* left, Node* number, const Location& call_at, const Location& at)
        : Binary(kOp, left, nullptr, at), number_(number), to_s_(intern("to_s"), call_at) {}

    Value evaluate(Parser& parser) override {
        Value left = left_->evaluate(parser);
        if (left.is_raised()) return left;
        left.make_single();
        Value number = number_->evaluate(parser);
        if (number.is_raised()) return number;
        number.make_single();
        if (runtime.shortcuts) {
            NumberText room;
            if (const std::string_view text = text_of(number.glimpse(), room); !text.empty()) {
                if (Value joined = operator_.join(left, text, replaced(parser, left)); !joined.is_nothing())
                    return joined;
            }
        }
        return join_generally(parser, left, number);
    }

protected:
    bool right_is_quiet_beside(Name variable) const override {
        return number_->shape == Shape::Constant ||
               (number_->shape == Shape::Local && !reads_variable(number_, variable, Shape::Local));
    }

    Value join_generally(Parser& parser, Value& left, Value& number) {
        Value right = to_s_.send(parser, number, Arguments());
        if (right.is_raised()) return right;
        if (right.is_nothing()) return operator_.no_operand(parser);
        return combine<kOp>(parser, left, std::move(right));
    }

    Node* number_;
    Message to_s_;
};

// `"literal" + x.to_s()`: the sum is made of both texts at once, without a String of the literal's first.
// Nobody could see that String, nor its "init", which is the built-in one while the shortcuts hold.
class LiteralWithNumberText final : public BinaryWithNumberText<AST_TYPE_PLUS> {
public:
    LiteralWithNumberText(Node* left, Node* number, std::string_view literal, const Location& call_at,
                          const Location& at)
        : BinaryWithNumberText(left, number, call_at, at), literal_(literal) {}

    Value evaluate(Parser& parser) override {
        if (!runtime.shortcuts) return BinaryWithNumberText::evaluate(parser);
        Value number = number_->evaluate(parser);
        if (number.is_raised()) return number;
        number.make_single();
        NumberText room;
        if (const std::string_view text = text_of(number.glimpse(), room);
            !text.empty() && runtime.shortcuts) {
            if (Result<Value> sum = string_sum(literal_, text); !sum.error()) return std::move(sum.value());
        }
        Value left = left_->evaluate(parser);
        if (left.is_raised()) return left;
        left.make_single();
        return join_generally(parser, left, number);
    }

private:
    std::string literal_;
};

class Unary final : public Node {
public:
    Unary(uint32_t type, Node* operand, const Location& at)
        : operand_(operand), message_(intern(op_to_ms(type)), at) {
        if (type == AST_TYPE_UMINUS) glimpse_through({operand});
        makes_numbers = true;
    }

    Value evaluate(Parser& parser) override {
        if (can_glimpse()) {
            if (const Glimpse result = glimpse(parser); result.kind != Kind::None)
                return Value::unboxed(result);
        }
        Value operand = operand_->evaluate(parser);
        if (operand.is_raised()) return operand;
        operand.make_single();
        return message_.send(parser, operand, Arguments());
    }

    Glimpse glimpse(Parser& parser) override {
        const Glimpse operand = look(operand_, parser);
        if (operand.kind == Kind::Float) return Glimpse::of(-operand.real());
        return operand.kind == Kind::Integer ? calculate_integers<AST_TYPE_MINUS>(0, operand.integer())
                                             : Glimpse{};
    }

private:
    Node* operand_;
    Message message_;
};

}  // namespace

Operator::Operator(uint32_t type, const Location& at)
    : calculation_(with_operator(type,
                                 []<uint32_t kOp> {
                                     return Calculation(
                                         [](Glimpse a, Glimpse b) { return eval::calculate<kOp>(a, b); });
                                 })),
      message_(intern(op_to_ms(type)), at) {
    const uint32_t op = with_operator(type, []<uint32_t kOp> { return kOp; });
    if (op == AST_TYPE_PLUS || op == AST_TYPE_LSHIFT) joins_ = op;
    if (with_operator(type, []<uint32_t kOp> { return kCalculatedExactly<kOp>; })) exact_ = op;
}

// One function for all operators, and out of line, as it serves only BigIntegers, Complex numbers and
// Strings. Most operands that are none of them are ruled out before it is called.
Value Operator::calculate_exactly(Value& left, Value& right, int64_t replaced) const {
    const Glimpse look = left.glimpse();
    if (!exact_ || !runtime.shortcuts || (look.kind != Kind::Integer && look.kind != Kind::Object)) return {};
    if (look.kind == Kind::Object && look.object()->inline_type != ZAV_DTYPE_BIGINTEGER)
        return calculate_others(left, right);
    switch (exact_) {
        case AST_TYPE_PLUS: return exact_arithmetic<zav::Operator::Add>(left, right, replaced);
        case AST_TYPE_MINUS: return exact_arithmetic<zav::Operator::Subtract>(left, right, replaced);
        case AST_TYPE_MULT: return exact_arithmetic<zav::Operator::Multiply>(left, right, replaced);
        case AST_TYPE_DIV: return exact_arithmetic<zav::Operator::Divide>(left, right, replaced);
        default: break;
    }
    const std::optional<int> order = exact_order(left, right);
    if (!order) return {};
    return value_of(with_operator(exact_, [&]<uint32_t kOp> { return compare<kOp>(*order, 0); }));
}

// The arithmetic of a Complex and the comparisons of a String or a Symbol.
Value Operator::calculate_others(Value& left, Value& right) const {
    switch (left.object()->inline_type) {
        case ZAV_DTYPE_STRING:
        case ZAV_DTYPE_SYMBOL: {
            const Glimpse order = compare_objects(left.object(), right.glimpse());
            return order.kind == Kind::None ? Value() : value_of(order);
        }
        case ZAV_DTYPE_COMPLEX: break;
        default: return {};
    }
    switch (exact_) {
        case AST_TYPE_PLUS: return complex_arithmetic(zav::Operator::Add, left, right);
        case AST_TYPE_MINUS: return complex_arithmetic(zav::Operator::Subtract, left, right);
        case AST_TYPE_MULT: return complex_arithmetic(zav::Operator::Multiply, left, right);
        case AST_TYPE_DIV: return complex_arithmetic(zav::Operator::Divide, left, right);
        default: return {};
    }
}

Value Operator::compare_texts(Value& left, std::string_view right) const {
    if (left.kind() != Kind::Object) return {};
    const Glimpse order = compare_texts(left.object(), right);
    return order.kind == Kind::None ? Value() : value_of(order);
}

// String's "<=>" orders the bytes, and Comparable's comparisons follow from its answer. The shortcuts hold
// while all of them are the built-in ones, so a String of that very class, without methods of its own, would
// run them.
Glimpse Operator::compare_texts(Object* left, std::string_view right) const {
    if (!runtime.shortcuts || (exact_ != AST_TYPE_CMP && !is_comparison(exact_)) ||
        left->klass != as_object(ZavStringClass) || (left->marks & Object::kOwnLookup))
        return {};
    const StringData* text = data_of<String>(left);
    return text ? order_of_texts(text->view(), right) : Glimpse{};
}

// Symbol's "<=>" orders the names of two Symbols as String's orders two texts, and both answer nil for any
// other operand, which makes Comparable's "==" false and "!=" true and its orders fail, as the methods tell.
// Symbol's methods are watched like String's, so a String or Symbol of that very class, without methods of
// its own, would run them.
Glimpse Operator::compare_objects(Object* left, Glimpse right) const {
    if (!runtime.shortcuts || (exact_ != AST_TYPE_CMP && !is_comparison(exact_)) ||
        (left->marks & Object::kOwnLookup))
        return {};
    Object* other = right.kind == Kind::Object ? right.object() : nullptr;
    if (left->klass == as_object(ZavSymbolClass)) {
        const char* const* name = data_of<Symbol>(left);
        if (!name) return {};
        const char* const* other_name = other ? data_of<Symbol>(other) : nullptr;
        if (*name && other_name && *other_name) {
            if (*name == *other_name) return order_of(0);  // the same interned name
            const int order = std::strcmp(*name, *other_name);
            return order_of((order > 0) - (order < 0));
        }
    } else if (left->klass == as_object(ZavStringClass)) {
        const StringData* text = data_of<String>(left);
        if (!text) return {};
        if (const StringData* other_text = other ? data_of<String>(other) : nullptr)
            return order_of_texts(text->view(), other_text->view());
    } else {
        return {};
    }
    const bool single = right.kind != Kind::None && right.kind != Kind::List && right.kind != Kind::Error;
    if (!single || (exact_ != AST_TYPE_CMP_EQ && exact_ != AST_TYPE_CMP_NEQ)) return {};
    return truth_of(exact_ == AST_TYPE_CMP_NEQ);
}

Glimpse Operator::order_of_texts(std::string_view left, std::string_view right) const {
    if (exact_ == AST_TYPE_CMP_EQ) return truth_of(same_text(left, right));
    if (exact_ == AST_TYPE_CMP_NEQ) return truth_of(!same_text(left, right));
    return order_of(left.compare(right));
}

Glimpse Operator::order_of(int order) const {
    if (exact_ == AST_TYPE_CMP_EQ) return truth_of(order == 0);
    if (exact_ == AST_TYPE_CMP_NEQ) return truth_of(order != 0);
    return with_operator(exact_, [&]<uint32_t kOp> { return compare<kOp>(order, 0); });
}

namespace {

// The shortcuts hold while String's "+" and "<<" are the built-in ones and it has no "fini" of a script,
// so a String of that very class, without methods of its own, would run them.
[[gnu::always_inline]] inline StringData* joinable_by(uint32_t joins, Object* left) {
    if (!joins || !runtime.shortcuts || left->klass != as_object(ZavStringClass) ||
        (left->marks & Object::kOwnLookup))
        return nullptr;
    return data_of<String>(left);
}

}  // namespace

StringData* Operator::joinable(Object* left) const {
    return joinable_by(joins_, left);
}

// The new String that "+" makes may be the left one itself when nobody else has that or could tell it from
// a new one.
Value Operator::join(Value& left, std::string_view right, int64_t replaced) const {
    StringData* text = left.kind() == Kind::Object ? joinable_by(joins_, left.object()) : nullptr;
    if (!text) return {};
    if (joins_ == AST_TYPE_LSHIFT) {
        text->append(right);
        return std::move(left);  // its pin goes with it, as the result is the String itself
    }
    if (is_private(left, replaced)) {
        text->append_as_sum(right);
        return std::move(left);
    }
    Result<Value> sum = string_sum(text->view(), right);
    return sum.error() ? Value() : std::move(sum.value());
}

Value Operator::join(Value& left, Value& right, int64_t replaced) const {
    const StringData* text = joins_ ? right.as<String>() : nullptr;
    return text ? join(left, text->view(), replaced) : Value();
}

Value Operator::apply(Parser& parser, Value& left, Value right, int64_t replaced) {
    if (const Glimpse result = calculate(left.glimpse(), right.glimpse()); result.kind != Kind::None)
        return value_of(result);
    if (Value exact = calculate_exactly(left, right, replaced); !exact.is_nothing()) return exact;
    if (Value joined = join(left, right, replaced); !joined.is_nothing()) return joined;
    return call(parser, left, std::move(right));
}

Value Operator::no_operand(Parser& parser) const {
    return raise(ZavArgumentErrorClass, "No argument is given.", location(), parser);
}

namespace {

// `x.to_s()`, without arguments or a block.
bool is_to_s(const zav_ast_t& tree) {
    return tree.type == AST_TYPE_METHOD_CALL && !tree.child2 && tree.child1 &&
           std::string_view(Compiler::symbol_of(tree).name) == "to_s";
}

// The operator between a length and a leaf, for the comparisons, `+` and `-` that loops and their bounds
// mostly are; null for any other operator or operands.
template <uint32_t kOp>
Node* beside_length(Compiler& compiler, Node* left, Node* right, const Location& at) {
    if constexpr (is_comparison(kOp) || kOp == AST_TYPE_PLUS || kOp == AST_TYPE_MINUS) {
        if (left->glimpse_depth == 0 || right->glimpse_depth == 0) return nullptr;
        if (left->shape == Node::Shape::Length && is_leaf(right)) {
            if (right->shape == Node::Shape::Local)
                return compiler.make<BinaryOfLength<kOp, true, true>>(left, right, at);
            return compiler.make<BinaryOfLength<kOp, true, false>>(left, right, at);
        }
        if (right->shape == Node::Shape::Length && is_leaf(left)) {
            if (left->shape == Node::Shape::Local)
                return compiler.make<BinaryOfLength<kOp, false, true>>(left, right, at);
            return compiler.make<BinaryOfLength<kOp, false, false>>(left, right, at);
        }
    }
    return nullptr;
}

// The operator between two leaves, of the kind that their shapes call for.
template <uint32_t kOp>
Node* between_leaves(Compiler& compiler, Node* left, Node* right, const Location& at) {
    const bool local_on_left = left->shape == Node::Shape::Local;
    if (right->shape == Node::Shape::Local) {
        if (local_on_left) return compiler.make<BinaryOfLeaves<kOp, true, true>>(left, right, at);
        return compiler.make<BinaryOfLeaves<kOp, false, true>>(left, right, at);
    }
    if (local_on_left) return compiler.make<BinaryOfLeaves<kOp, true, false>>(left, right, at);
    return compiler.make<BinaryOfLeaves<kOp, false, false>>(left, right, at);
}

}  // namespace

Node* Compiler::binary(const zav_ast_t& tree) {
    Node* left = required(tree.child1);
    const zav_ast_t* operand = tree.child2;
    return with_operator(tree.type, [&]<uint32_t kOp>() -> Node* {
        if constexpr (kOp == AST_TYPE_PLUS || kOp == AST_TYPE_LSHIFT) {
            if (operand && is_to_s(*operand)) {
                Node* number = required(operand->child1);
                if (kOp == AST_TYPE_PLUS && tree.child1 && tree.child1->type == AST_TYPE_STRING) {
                    return make<LiteralWithNumberText>(left, number, symbol_of(*tree.child1).name,
                                                       location_of(*operand), location_of(tree));
                }
                return make<BinaryWithNumberText<kOp>>(left, number, location_of(*operand),
                                                       location_of(tree));
            }
        }
        if constexpr (kOp == AST_TYPE_PLUS || kOp == AST_TYPE_LSHIFT || kOp == AST_TYPE_CMP ||
                      is_comparison(kOp)) {
            if (operand && operand->type == AST_TYPE_STRING) {
                const char* text = symbol_of(*operand).name;
                Node* general = make<BinaryWithText<kOp>>(left, required(operand), text, location_of(tree));
                if (kOp == AST_TYPE_PLUS && tree.child1 && tree.child1->type == AST_TYPE_STRING)
                    return make<SumOfLiterals>(general, symbol_of(*tree.child1).name, text);
                return general;
            }
        }
        if constexpr (kOp == AST_TYPE_CMP_EQ || kOp == AST_TYPE_CMP_NEQ) {
            if (operand && operand->type == AST_TYPE_SYMBOL) {
                return make<BinaryWithSymbol<kOp, false>>(left, required(operand), symbol_of(*operand).name,
                                                          location_of(tree));
            }
            if (operand && tree.child1 && tree.child1->type == AST_TYPE_SYMBOL) {
                return make<BinaryWithSymbol<kOp, true>>(left, required(operand),
                                                         symbol_of(*tree.child1).name, location_of(tree));
            }
        }
        Node* right = required(operand);
        if (is_leaf(left) && is_leaf(right))
            return between_leaves<kOp>(*this, left, right, location_of(tree));
        if (Node* measuring = beside_length<kOp>(*this, left, right, location_of(tree))) return measuring;
        if (is_glanced_leaf(left) && is_glanced_leaf(right))
            return make<BinaryOfGlancedLeaves<kOp>>(left, right, location_of(tree));
        if (left->shape == Node::Shape::Element || right->shape == Node::Shape::Element)
            return make<BinaryOfElements<kOp>>(left, right, location_of(tree));
        if (right->shape == Node::Shape::Local)
            return make<BinaryBeforeLeaf<kOp, true>>(left, right, location_of(tree));
        if (right->shape == Node::Shape::Constant)
            return make<BinaryBeforeLeaf<kOp, false>>(left, right, location_of(tree));
        return make<BinaryOf<kOp>>(left, right, location_of(tree));
    });
}

Node* Compiler::text_of_number(Node* number, Node* call) {
    return make<TextOfNumber>(number, call);
}

Node* Compiler::unary(const zav_ast_t& tree) {
    return make<Unary>(tree.type, required(tree.child2), location_of(tree));
}

}  // namespace zav::eval
