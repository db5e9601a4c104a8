// Calls of functions, of methods and of the superclass's method.
#include <cmath>
#include <optional>

#include "classes/elements.hpp"
#include "classes/numbers/math.hpp"
#include "classes/text/string.hpp"
#include "engine/core/package.hpp"
#include "interpreter/eval/compiler.hpp"
#include "interpreter/eval/direct_call.hpp"
#include "interpreter/eval/length.hpp"
#include "interpreter/eval/routine.hpp"
#include "interpreter/globals/functions.hpp"

namespace zav::eval {
namespace {

class FunctionCall : public Node {
public:
    FunctionCall(Node* callee, Name name, ExpressionList arguments, const Location& at)
        : callee_(callee), name_(name), arguments_(std::move(arguments)), at_(at) {
        glanced_depth_ = depth_as_glance();
    }

    // Nothing of the function runs after a call that ends it, but the store of its value.
    void place_last_in_function(bool value_too) override {
        if (value_too) arguments_.place_last_in_call();
    }

    // Nothing runs after the arguments but the callee, which sees no variable of a scope that no closure
    // holds.
    void place_before_replacing(Name local, bool) override { arguments_.place_last_reading_of(local); }

    Value evaluate(Parser& parser) override {
        const Glimpse callee =
            name_ && parser.self && callee_->can_glimpse() ? look(callee_, parser) : Glimpse{};
        const Function* function = callee.kind == Kind::Object ? data_of<Func>(callee.object()) : nullptr;
        const DirectCall::Plan* plan = direct_.plan_for(function, arguments_);
        if (!plan) return call_generally(parser);
        if (plan->glances) [[unlikely]] {
            return glance(parser, *function, *plan);
        }
        return call_directly(parser, *function, *plan);
    }

    // A call with arguments whose value was last told at a glance, as a parent that tests or calculates
    // with it sees it: a new number, a truth or nil, without a Value. The call can be glimpsed only while
    // its glances succeed (see glance), so that the parent of a call that has to be made does not look
    // first each time: the first glimpse that cannot tell makes it the call it is written as again.
    Glimpse glimpse(Parser& parser) override {
        const Glimpse callee = parser.self ? look(callee_, parser) : Glimpse{};
        const Function* function = callee.kind == Kind::Object ? data_of<Func>(callee.object()) : nullptr;
        const DirectCall::Plan* plan = direct_.plan_for(function, arguments_);
        const Glimpse seen = plan && plan->glances
                                 ? DirectCall::glimpse(parser, arguments_, *function, parser.self)
                                 : Glimpse{};
        if (seen.kind == Kind::None) glimpse_depth = 0;
        return seen;
    }

protected:
    // For a call that is glimpsed its own way.
    void never_glimpse_as_glance() { glanced_depth_ = glimpse_depth = 0; }

private:
    // How deep a glimpse of the call as a glance goes: through the callee and the arguments, and the
    // calculation of the body. 0 where it cannot be glimpsed: a call without arguments (whose glance may
    // give a variable's object), or with a label, a spread or an argument that cannot be glimpsed.
    uint8_t depth_as_glance() const {
        constexpr uint8_t kDeepest = 24;  // as Node::glimpse_through bounds it
        if (!name_ || arguments_.items.empty() || callee_->glimpse_depth == 0) return 0;
        uint8_t deepest = callee_->glimpse_depth;
        for (const ExpressionList::Item& item : arguments_.items) {
            if (item.label || item.is_splat || item.node->glimpse_depth == 0) return 0;
            deepest = std::max(deepest, item.node->glimpse_depth);
        }
        return deepest > 0 && deepest < kDeepest ? deepest + 2 : 0;
    }

    [[gnu::always_inline]] Value call_directly(Parser& parser, const Function& function,
                                               const DirectCall::Plan& plan) {
        Activation call(function);
        if (Value failure; !direct_.bind(parser, arguments_, plan, call, failure)) return failure;
        return checked(call.run_for_caller(parser, name_->c_str(), RunInPlace{}), parser);
    }

    // The same for a callee named by its address.
    [[gnu::always_inline]] Value call_directly(Parser& parser, const Function& function,
                                               const DirectCall::Plan& plan, const char* name) {
        Activation call(function);
        if (Value failure; !direct_.bind(parser, arguments_, plan, call, failure)) return failure;
        Value result = call.run_for_caller(parser, name, RunInPlace{});
        if (result.is_raised()) [[unlikely]] {
            fail_with({}, parser, name, result);
        }
        return result;
    }

    // The call's value at a glance, or else the call. A site that once had to make it stops looking.
    [[gnu::noinline]] Value glance(Parser& parser, const Function& function, const DirectCall::Plan& plan) {
        if (Value answer = DirectCall::glance(parser, arguments_, function, parser.self);
            !answer.is_nothing()) {
            glimpse_depth = glanced_depth_;
            return answer;
        }
        direct_.stop_glancing(plan);
        return call_apart(parser, function, plan);
    }

    // The direct call once more, out of line, so that the glance adds no weight to the common call.
    [[gnu::noinline]] Value call_apart(Parser& parser, const Function& function,
                                       const DirectCall::Plan& plan) {
        return call_directly(parser, function, plan);
    }

    [[gnu::always_inline]] Value checked(Value result, Parser& parser) {
        if (result.is_raised()) [[unlikely]] {
            fail_with({}, parser, name_->c_str(), result);
        }
        return result;
    }

    [[gnu::noinline]] Value call_generally(Parser& parser) {
        Value callee = callee_->evaluate(parser);
        if (callee.is_raised()) return callee;
        Object* func = callee.object();
        Function* function = data_of<Func>(func);
        if (!name_) return call_evaluated(parser, func, function);
        return call_generally(parser, func, function, name_->c_str());
    }

    // A callee that is no variable, as in `adder(1)(2)` or `table[i](x)`, is named by its address. It goes
    // the direct way as well where it is a script function; the callee's value holds it for the call.
    [[gnu::noinline]] Value call_evaluated(Parser& parser, Object* func, Function* function) {
        const AddressName address(func);
        const DirectCall::Plan* plan = parser.self ? direct_.plan_for(function, arguments_) : nullptr;
        if (!plan) return call_generally(parser, func, function, address.text);
        if (plan->glances) [[unlikely]] {
            if (Value answer = DirectCall::glance(parser, arguments_, *function, parser.self);
                !answer.is_nothing()) {
                return answer;
            }
            direct_.stop_glancing(*plan);
        }
        return call_directly(parser, *function, *plan, address.text);
    }

    [[gnu::always_inline]] Value call_generally(Parser& parser, Object* func, Function* function,
                                                const char* name) {
        ArgumentList arguments;
        if (Value failure; !arguments_.evaluate(parser, arguments, failure)) return failure;

        Value result;
        Error error;
        if (globals::is_raise(function) && runtime.shortcuts && !stack_exhausted()) [[unlikely]] {
            error = raise_at_once(arguments.get(), result);
        } else {
            Value self = Value::of(parser.self ? parser.self : ZavNilObject);
            error = run_function({func, function}, name, self, arguments.get(), result);
        }
        if (error || result.is_raised()) fail_with(error, parser, name, result);
        return result;
    }

    // What the built-in `raise` gives, without a call: it reads nothing but its arguments.
    [[gnu::noinline]] static Error raise_at_once(Arguments arguments, Value& result) {
        Result<Value> exception = globals::exception_to_raise(arguments);
        if (!exception.error()) result = Value::raised(std::move(exception.value()), false);
        return exception.error();
    }

    void fail_with(Error error, Parser& parser, const char* name, Value& result) {
        if (result.flow() & Value::kUnlocated) {
            set_location(result.object(), at_, name);
            result.set_flow(Value::kRaise);
        }
        leave_call(error, result, at_, name, parser);
    }

    Node* callee_;
    Name name_;  // null when the callee is not a variable
    ExpressionList arguments_;
    Location at_;
    DirectCall direct_;
    uint8_t glanced_depth_ = 0;  // the glimpse depth that a glance that succeeded gives the call
};

// A call written `Scope::name(x)`, which is how the functions of Math are called.
class ScopedCall final : public FunctionCall {
public:
    ScopedCall(Node* callee, Name name, ExpressionList arguments, const Location& at)
        : FunctionCall(callee, name, arguments, at),
          function_(callee),
          argument_(arguments.plain_item(0, 1)) {
        never_glimpse_as_glance();
        glimpse_through({function_, argument_});
        makes_numbers = true;
    }

    Value evaluate(Parser& parser) override {
        const Glimpse result = can_glimpse() ? glimpse(parser) : Glimpse{};
        return result.is_number() ? Value::unboxed(result) : FunctionCall::evaluate(parser);
    }

    Glimpse glimpse(Parser& parser) override {
        const Glimpse callee = function_->glimpse(parser);
        const Function* function = callee.kind == Kind::Object ? data_of<Func>(callee.object()) : nullptr;
        if (!function) return {};
        if (function->builtin != builtin_) {
            builtin_ = function->builtin;
            real_ = real_function_behind(builtin_);
            of_integer_ = real_function_behind(builtin_, true);
            absolute_ = is_absolute(builtin_);
        }
        const Glimpse x = real_ ? look(argument_, parser) : Glimpse{};
        double result = 0;
        if (x.kind == Kind::Float) {
            result = real_(x.real());
        } else if (x.kind == Kind::Integer && of_integer_) {
            result = of_integer_(static_cast<double>(x.integer()));
        } else if (x.kind == Kind::Integer && absolute_) {
            return magnitude(x.integer());
        } else {
            return {};
        }
        return std::isnormal(result) ? Glimpse::of(result) : Glimpse{};
    }

private:
    // What abs gives for an Integer, unless that leaves 64 bits.
    [[gnu::noinline]] static Glimpse magnitude(int64_t x) {
        return x == INT64_MIN ? Glimpse{} : Glimpse::of(x < 0 ? -x : x);
    }

    Node* function_;
    Node* argument_;
    Builtin builtin_ = nullptr;
    RealFunction real_ = nullptr;
    RealFunction of_integer_ = nullptr;
    bool absolute_ = false;  // the magnitude of an Integer is one, unless it leaves 64 bits
};

// A receiver that is a local variable or a variable of self, which must be one of the two, as evaluating it
// would give it, pinned, without the call of its node, where it holds a living object; nothing otherwise.
[[gnu::always_inline]] inline Value object_at_hand(Node* variable, Parser& parser) {
    const Glimpse held = variable->shape == Node::Shape::Field
                             ? static_cast<Read<InstancePlace>*>(variable)->glimpse(parser)
                             : static_cast<Read<LocalPlace>*>(variable)->glimpse(parser);
    return held.kind == Kind::Object ? Value::of(held.object()) : Value{};
}

class MethodCall : public Node {
public:
    MethodCall(Node* receiver, Name name, ExpressionList arguments, const Location& at)
        : receiver_(receiver), arguments_(std::move(arguments)), message_(name, at) {
        if (arguments_.items.empty()) glimpse_through({receiver});
    }

    void place_last_in_function(bool value_too) override {
        if (value_too) arguments_.place_last_in_call();
    }

    void place_before_replacing(Name local, bool) override { arguments_.place_last_reading_of(local); }

    Value evaluate(Parser& parser) override { return evaluate_receiver(parser); }

    // A call without arguments of a script method that is told at a glance, a getter or a calculation on
    // its receiver's variables, as a parent that calculates with it sees it: no Value, and a variable is
    // not boxed for it. Its glimpse is no new number, since a getter gives the variable's own object. A site
    // that meets a method that has to be called stops looking, until a glance succeeds there again.
    Glimpse glimpse(Parser& parser) override {
        return glimpses_ ? glimpse_glanced(parser, look(receiver_, parser), false) : Glimpse{};
    }

protected:
    // The glimpse above, for the receiver's glimpse; with `new_numbers_only`, nothing where the method is a
    // getter, as for a parent that takes what this call shows for a new number.
    [[gnu::always_inline]] Glimpse glimpse_glanced(Parser& parser, Glimpse receiver, bool new_numbers_only) {
        if (receiver.kind != Kind::Object) return {};
        Object* self = receiver.object();
        const Function* function = message_.find(key_of(self)).function;
        const DirectCall::Plan* plan = direct_.plan_for(function, arguments_);
        // A glance of a routine without formals leaves the glimpses of another's arguments as they are.
        if (!plan || !plan->glances || !may_glance(*function) ||
            !function->script->routine->formals.empty() ||
            (new_numbers_only &&
             static_cast<const CompiledRoutine&>(*function->script->routine).glances_field())) {
            glimpses_ = false;
            return {};
        }
        return function->script->routine->glimpse(parser, self);
    }

    bool glimpses() const { return glimpses_; }

    // The call, with the receiver evaluated first.
    [[gnu::always_inline]] Value evaluate_receiver(Parser& parser) {
        Value receiver = receiver_->evaluate(parser);
        if (receiver.is_raised()) return receiver;
        receiver.make_single();
        return send_to(parser, receiver);
    }

    // The message, for a receiver that has been evaluated.
    [[gnu::always_inline]] Value send_to(Parser& parser, Value& receiver) {
        const Found& method = message_.find(key_of(receiver));
        if (is_plain_builtin(method)) return call_builtin(parser, receiver, *method.function);
        const DirectCall::Plan* plan = direct_.plan_for(method.function, arguments_);
        if (!plan) return call_generally(parser, receiver);
        return plan->glances ? glance(parser, receiver, method, *plan)
                             : call_directly(parser, receiver, method, *plan);
    }

    Node* receiver_;

private:
    // `x.length()` and the like: a built-in without arguments needs no argument list and no second lookup.
    bool is_plain_builtin(const Found& method) const {
        return method.function && method.function->builtin && arguments_.items.empty() && runtime.shortcuts &&
               !stack_exhausted();
    }

    Value call_builtin(Parser& parser, Value& receiver, const Function& function) {
        Value result;
        const Error error = run_builtin(function, receiver, Arguments(), result);
        if (error || result.is_raised()) [[unlikely]] {
            leave_call(error, result, message_.location(), message_.name()->c_str(), parser);
        }
        return result;
    }

    // The value of a call whose method tells it at a glance, without the call. A site that once had to make
    // the call stops looking for that method: its receivers are likely to make it again.
    [[gnu::noinline]] Value glance(Parser& parser, Value& receiver, const Found& method,
                                   const DirectCall::Plan& plan) {
        if (Value answer = DirectCall::glance(parser, arguments_, *method.function, receiver.object());
            !answer.is_nothing()) {
            glimpses_ = true;
            return answer;
        }
        direct_.stop_glancing(plan);
        return call_directly(parser, receiver, method, plan);
    }

    Value call_generally(Parser& parser, Value& receiver) {
        ArgumentList arguments;
        if (Value failure; !arguments_.evaluate(parser, arguments, failure)) return failure;
        return message_.send(parser, receiver, arguments.get());
    }

    [[gnu::noinline]] Value call_directly(Parser& parser, Value& receiver, const Found& method,
                                          const DirectCall::Plan& plan) {
        Object* self = receiver.object();
        Object* klass = method.klass;
        const uint64_t epoch = runtime.epoch;
        const Object* own_class = self->klass;
        Activation call(*method.function);
        if (Value failure; !direct_.bind(parser, arguments_, plan, call, failure)) return failure;

        // The method is the one that is found after the arguments, which may have defined another.
        if (epoch != runtime.epoch || own_class != self->klass) [[unlikely]] {
            return DirectCall::unbind(
                arguments_, call, [&](Arguments taken) { return message_.send(parser, receiver, taken); });
        }
        Value result = [&] {
            const MethodScope scope(parser, message_.name(), klass);
            return call.run(parser, message_.name()->c_str(), self, RunInPlace{});
        }();
        if (result.is_raised()) leave_call({}, result, message_.location(), nullptr, parser);
        return result;
    }

    ExpressionList arguments_;
    Message message_;
    DirectCall direct_;
    bool glimpses_ = true;  // whether glimpse() may find a method told at a glance
};

// A call whose receiver is `self` or a variable. Where that holds an object, the receiver is had as
// evaluating it would give it, without the call of its node. A site that meets a number or nothing there,
// as `i.to_s(base: 16)` does, evaluates its receiver from then on.
class MethodCallOfHeld final : public MethodCall {
public:
    MethodCallOfHeld(Node* receiver, Name name, ExpressionList arguments, const Location& at, bool of_self)
        : MethodCall(receiver, name, std::move(arguments), at), of_self_(of_self) {}

    Value evaluate(Parser& parser) override {
        if (holds_objects_ && runtime.shortcuts) [[likely]] {
            if (Value receiver = at_hand(parser); !receiver.is_nothing()) [[likely]] {
                return send_to(parser, receiver);
            }
            holds_objects_ = false;
        }
        return evaluate_receiver(parser);
    }

private:
    // Nothing where only evaluating the receiver can tell.
    [[gnu::always_inline]] Value at_hand(Parser& parser) const {
        return of_self_ ? Value::of(parser.self) : object_at_hand(receiver_, parser);
    }

    bool of_self_;
    bool holds_objects_ = true;  // whether the receiver held an object each time
};

// A call without arguments that answers a new Integer, which may therefore stay unboxed, and that a glimpse
// of `Measure`'s mostly tells without a call.
template <typename Measure>
class Measuring : public MethodCall {
public:
    Value evaluate(Parser& parser) final {
        if (can_glimpse()) {
            if (const Glimpse length = measure().Measure::glimpse(parser); length.kind == Kind::Integer)
                return Value::unboxed(length);
        }
        return measure().evaluate_otherwise(parser);
    }

protected:
    Measuring(Node* receiver, Name name, const Location& at) : MethodCall(receiver, name, {}, at) {
        glimpse_through({receiver});
        makes_numbers = true;
    }

private:
    Measure& measure() { return static_cast<Measure&>(*this); }
};

// `x.count()` or `x.size()`, which stand in the condition of most loops. An operator beside it measures its
// Length in place (length_of_call) and asks the glimpse only where that does not tell. A site whose receiver
// showed some other object, as the receiver of a class's own "count" method does, glimpses nothing from
// then on without looking, and neither does the operator beside it, until the call finds such a container
// again: a parent evaluates where a glimpse tells nothing.
class LengthCall final : public Measuring<LengthCall> {
public:
    LengthCall(Node* receiver, Name name, const Location& at)
        : Measuring(receiver, name, at), length_(receiver, name->text == "count") {
        shape = Shape::Length;
    }

    Glimpse glimpse(Parser& parser) override {
        int64_t length;
        if (length_.stopped()) return {};
        return length_.measures(parser, length) ? Glimpse::of(length) : glimpse_generally(parser);
    }

    // The copy of an operator beside the call stops measuring along with the call's own Length.
    void copy_length(Length& copy) {
        copy = length_;
        copy_ = &copy;
    }

private:
    friend Measuring;
    Value evaluate_otherwise(Parser& parser) {
        // A receiver such as the `@left` of `@left.size()`, of a class's own "size", is taken at hand.
        const bool is_variable = receiver_->shape == Shape::Field || receiver_->shape == Shape::Local;
        Value receiver = is_variable && runtime.shortcuts ? object_at_hand(receiver_, parser) : Value{};
        if (receiver.is_nothing()) {
            receiver = receiver_->evaluate(parser);
            if (receiver.is_raised()) return receiver;
            receiver.make_single();
        }
        const Glimpse length = runtime.shortcuts && receiver.kind() == Kind::Object
                                   ? length_of(receiver.object(), length_.as_count())
                                   : Glimpse{};
        if (length.kind == Kind::None) return send_to(parser, receiver);
        if (length_.stopped()) [[unlikely]] {
            meet_others(false);
        }
        return Value::unboxed(length);
    }

    // Whether the receiver last showed an object that is no such container.
    void meet_others(bool met) {
        length_.stop_measuring(met);
        if (copy_) copy_->stop_measuring(met);
    }

    // The length as the receiver's glimpse shows it, out of line, so that the common road saves none of the
    // processor's registers for it. Another receiver's own method is glimpsed as any call without arguments
    // is, where it tells a new number at a glance, as `@total + 1` does: the parents of this call take its
    // glimpse for one, and a getter's would be its variable's own object. A site whose method cannot be
    // glimpsed so, a getter or one that has to be called, stops looking, while it meets no container.
    [[gnu::noinline]] Glimpse glimpse_generally(Parser& parser) {
        const Glimpse container = look(receiver_, parser);
        if (container.kind != Kind::Object) return {};
        const Glimpse length = length_of(container.object(), length_.as_count());
        if (length.kind != Kind::None) return length;
        const Glimpse seen = glimpses() ? glimpse_glanced(parser, container, true) : Glimpse{};
        if (seen.kind == Kind::None) meet_others(true);
        return seen;
    }

    Length length_;
    Length* copy_ = nullptr;  // that of the operator beside the call, if there is one
};

// `text.length()`, also of a text made for the question, as in `(a + b).length()`.
class TextLength final : public Measuring<TextLength> {
public:
    TextLength(Node* receiver, Name name, const Location& at) : Measuring(receiver, name, at) {}

    Glimpse glimpse(Parser& parser) override {
        const Glimpse text = look(receiver_, parser);
        return text.kind == Kind::Object ? characters_of(text.object()) : Glimpse{};
    }

private:
    friend Measuring;
    Value evaluate_otherwise(Parser& parser) {
        Value receiver = receiver_->evaluate(parser);
        if (receiver.is_raised()) return receiver;
        receiver.make_single();
        const Glimpse length = receiver.kind() == Kind::Object ? characters_of(receiver.object()) : Glimpse{};
        return length.kind == Kind::Integer ? Value::unboxed(length) : send_to(parser, receiver);
    }

    // What String's "length" answers.
    static Glimpse characters_of(Object* object) {
        const StringData* text = runtime.shortcuts ? if_exactly<String>(object) : nullptr;
        return text ? Glimpse::of(static_cast<int64_t>(text->characters())) : Glimpse{};
    }
};

class SuperCall final : public Node {
public:
    SuperCall(ExpressionList arguments, const Location& at) : arguments_(std::move(arguments)), at_(at) {}

    void place_last_in_function(bool value_too) override {
        if (value_too) arguments_.place_last_in_call();
    }

    void place_before_replacing(Name local, bool) override { arguments_.place_last_reading_of(local); }

    Value evaluate(Parser& parser) override {
        const Found* method = script_method_above(parser);
        const DirectCall::Plan* plan = method ? direct_.plan_for(method->function, arguments_) : nullptr;
        if (!plan) return call_generally(parser);
        return plan->glances ? glance(parser, *method, *plan) : call_directly(parser, *method, *plan);
    }

private:
    // The value at a glance, or else the call; as a method call does it.
    [[gnu::noinline]] Value glance(Parser& parser, const Found& method, const DirectCall::Plan& plan) {
        if (Value answer = DirectCall::glance(parser, arguments_, *method.function, parser.self);
            !answer.is_nothing()) {
            return answer;
        }
        direct_.stop_glancing(plan);
        return call_directly(parser, method, plan);
    }

    Value call_generally(Parser& parser) {
        ArgumentList arguments;
        if (Value failure; !arguments_.evaluate(parser, arguments, failure)) return failure;
        if (!parser.self) return raise(ZavScopeErrorClass, "Instance scope is not defined.", at_, parser);
        if (!parser.method_name)
            return raise(ZavScopeErrorClass, "Cannot call super() outside of method.", at_, parser);
        return send(parser, method_named(parser.method_name), arguments.get());
    }

    Value send(Parser& parser, Name method, Arguments arguments) {
        Value self = Value::of(parser.self);
        Value result;
        const Error error = send_to_super(self, method, arguments, result);
        if (error || result.is_raised()) leave_call(error, result, at_, method->c_str(), parser);
        return result;
    }

    // What the general road would find from a method that runs for its class, while the shortcuts hold;
    // otherwise null. A site mostly runs for one class and method, so it keeps what it found for the last
    // pair as long as the epoch lasts: a change of superclass or of methods raises it, and so does the
    // death of the class, which the lookup has marked.
    [[gnu::always_inline]] const Found* script_method_above(Parser& parser) {
        if (!parser.self || !parser.method_name || !parser.current_class || !runtime.shortcuts)
            return nullptr;
        if (parser.current_class == above_.klass && parser.method_name == above_.method &&
            runtime.epoch == above_.epoch) [[likely]] {
            return above_.found;
        }
        return find_above(parser);
    }

    [[gnu::noinline]] const Found* find_above(Parser& parser) {
        above_ = {};
        Object* klass = as_object(parser.current_class);
        Object* superclass = superclass_of(klass);
        if (!superclass) return nullptr;
        const Name method = last_method_;
        if (method != method_named(parser.method_name)) cache_ = {};
        const Found* found = &cache_.find(instance_key(superclass), last_method_);
        klass->marks |= Object::kCached;
        // The interned text, which no other name can have: a method name that a caller wrote elsewhere
        // never matches it, and is looked up again.
        above_ = {klass, last_method_->c_str(), runtime.epoch, found};
        return found;
    }

    [[gnu::noinline]] Value call_directly(Parser& parser, const Found& method, const DirectCall::Plan& plan) {
        Value self = Value::of(parser.self);
        const Name name = last_method_;
        Object* klass = method.klass;
        const uint64_t epoch = runtime.epoch;
        Activation call(*method.function);
        if (Value failure; !direct_.bind(parser, arguments_, plan, call, failure)) return failure;

        // The arguments may have changed what super() finds.
        if (epoch != runtime.epoch) [[unlikely]] {
            return DirectCall::unbind(arguments_, call,
                                      [&](Arguments taken) { return send(parser, name, taken); });
        }
        Value result = [&] {
            const MethodScope scope(parser, name, klass);
            return call.run(parser, name->c_str(), self.object(), RunInPlace{});
        }();
        if (result.is_raised()) leave_call({}, result, at_, name->c_str(), parser);
        return result;
    }

    Name method_named(const char* text) {
        if (!last_method_ || last_method_->c_str() != text) last_method_ = intern(text);
        return last_method_;
    }

    // What find_above() found last, for the class and method it ran for, in the epoch it was found in.
    struct Above {
        const zavkl_obj_t* klass = nullptr;
        const char* method = nullptr;
        uint64_t epoch = 0;
        const Found* found = nullptr;
    };

    ExpressionList arguments_;
    Location at_;
    Name last_method_ = nullptr;
    MethodCache cache_;
    Above above_;
    DirectCall direct_;
};

}  // namespace

void copy_length_of_call(Node* call, Length& copy) {
    static_cast<LengthCall*>(call)->copy_length(copy);
}

Node* Compiler::call(const zav_ast_t& tree) {
    const zav_ast_t* callee = tree.child1;
    const Name name = callee && callee->type == AST_TYPE_VARREF ? name_of(*callee->child1) : nullptr;
    if (name && callee->child1->type == AST_TYPE_SCOPED_VAR) {
        return make<ScopedCall>(required(callee), name, list(tree.child2), location_of(tree));
    }
    return make<FunctionCall>(required(callee), name, list(tree.child2), location_of(tree));
}

Node* Compiler::method_call(const zav_ast_t& tree) {
    const Name name = name_of(tree);
    if (!tree.child2 && (name->text == "count" || name->text == "size")) {
        return make<LengthCall>(required(tree.child1), name, location_of(tree));
    }
    if (!tree.child2 && name->text == "length") {
        return make<TextLength>(required(tree.child1), name, location_of(tree));
    }
    if (!tree.child2 && name->text == "closure" && tree.child1 && tree.child1->type == AST_TYPE_BLOCK) {
        return closure_of_block(tree);
    }
    Node* receiver = required(tree.child1);
    const bool of_self = tree.child1 && tree.child1->type == AST_TYPE_SELF;
    Node* call = of_self || receiver->shape == Node::Shape::Local || receiver->shape == Node::Shape::Field
                     ? make<MethodCallOfHeld>(receiver, name, list(tree.child2), location_of(tree), of_self)
                     : make<MethodCall>(receiver, name, list(tree.child2), location_of(tree));
    return !tree.child2 && name->text == "to_s" ? text_of_number(receiver, call) : call;
}

Node* Compiler::super_call(const zav_ast_t& tree) {
    return make<SuperCall>(list(tree.child2), location_of(tree));
}

}  // namespace zav::eval
