// `Class.new(...)`, the making of an object.
//
// When "new" is the built-in one and the class's "init" is a script method, the evaluator does what the
// built-in would: the arguments go straight into the scope of "init", as for any direct call, the object
// is made after them, and "init" runs on it under the same names, with the same wrapping of what it
// raises. With the built-in "new" and any other "init", the node makes the object as the built-in would,
// without the message. Any other "new", and every call while the shortcuts are off, is sent as a message.
//
// An "init" that does no more than give the object its formals and literals, `@x = x` and `@count = 0`,
// the node does itself, once the arguments are bound: each formal's value goes from its variable into the
// field, as the assignment would have shared it and the end of the call let go of it, and each literal
// goes in unboxed, as the assignment would have stored it. Nothing runs in between that could tell.
#include <algorithm>

#include "engine/core/package.hpp"
#include "engine/objects/construct.hpp"
#include "interpreter/eval/compiler.hpp"
#include "interpreter/eval/control.hpp"
#include "interpreter/eval/direct_call.hpp"
#include "interpreter/eval/routine.hpp"

namespace zav::eval {
namespace {

class Construction final : public Node {
public:
    Construction(Node* receiver, Name name, ExpressionList arguments, const Location& at)
        : receiver_(receiver),
          arguments_(std::move(arguments)),
          message_(name, at),
          of_local_(receiver->shape == Shape::Local) {}

    void place_last_in_function(bool value_too) override {
        if (value_too) arguments_.place_last_in_call();
    }

    // Nothing runs after the arguments but "init", which sees no variable of a scope that no closure holds.
    void place_before_replacing(Name local, bool) override { arguments_.place_last_reading_of(local); }

    // A class named by a variable is had as evaluating the variable would give it, without the call of its
    // node.
    Value evaluate(Parser& parser) override {
        Value receiver = of_local_ && runtime.shortcuts ? object_in(receiver_, parser) : Value{};
        if (receiver.is_nothing()) [[unlikely]] {
            receiver = receiver_->evaluate(parser);
            if (receiver.is_raised()) return receiver;
            receiver.make_single();
        }
        const KnownInit& known = known_init(receiver);
        if (known.bare && arguments_.items.empty() && runtime.shortcuts && !stack_exhausted()) {
            return made_bare(receiver.object());
        }
        // Such a call of such an "init" could go the direct way, as it may while the shortcuts hold and the
        // stack has room.
        if (known.at_once && runtime.shortcuts && !stack_exhausted() &&
            !(parser.in_class | parser.in_package)) {
            return give_at_once(parser, receiver, *known.init.function->script);
        }
        // Copied: the arguments may run this site for another class.
        const Found init = known.init;
        const DirectCall::Plan* plan = direct_.plan_for(init.function, arguments_);
        return plan ? construct(parser, receiver, init, *plan) : make(parser, receiver);
    }

private:
    // What script_init() found for a receiver, good while the epoch lasts: a change of methods raises it,
    // and so does the death of a class whose "init" was looked up. The receiver's own class decides which
    // "new" it has, and changes without that. Whether give_at_once() makes the object goes with the "init",
    // since it depends only on this call and that routine.
    struct KnownInit {
        const Object* receiver = nullptr;  // null for anything but an object, which is never known
        const Object* klass = nullptr;
        uint64_t epoch = 0;
        Found init;
        bool at_once = false;
        bool bare = false;  // "new" is the built-in one and "init" Object's own, which does nothing
    };

    [[gnu::always_inline]] const KnownInit& known_init(Value& receiver) {
        const Object* object = receiver.kind() == Kind::Object ? receiver.object() : nullptr;
        if (object && object == known_.receiver && object->klass == known_.klass &&
            runtime.epoch == known_.epoch) [[likely]] {
            return known_;
        }
        return learn_init(receiver);
    }

    [[gnu::noinline]] const KnownInit& learn_init(Value& receiver) {
        const Found method = message_.find(key_of(receiver));
        const Found init = script_init(receiver, method);
        Object* object = receiver.kind() == Kind::Object ? receiver.object() : nullptr;
        const bool at_once = init.function && told_for(*init.function->script).given_in_order;
        const bool bare = is_built_in_new(method, receiver) && !init.function &&
                          lifecycle_of(object).init.function &&
                          lifecycle_of(object).init.function->builtin == init_object;
        known_ = {object, object ? object->klass : nullptr, runtime.epoch, init, at_once, bare};
        return known_;
    }

    // `P.new()` where "init" is Object's own: the object as instantiate() makes it, without the call of an
    // "init" that does nothing and the list of no arguments. No code runs, so nothing can tell. The room for
    // its variables is what the deaths of the class's earlier instances taught, as no "init" gives any.
    [[gnu::noinline]] static Value made_bare(Object* klass) { return allocate_instance(klass); }

    // The "init" that the built-in "new" would run, if it is a script's; else nothing.
    static Found script_init(Value& receiver, const Found& method) {
        if (!method.function || method.function->builtin != new_instance) return {};
        Object* klass = receiver.object();
        if (!data_of<Class>(klass)) return {};
        const Found& init = lifecycle_of(klass).init;
        return init.function && init.function->script ? init : Found{};
    }

    // What an "init" of field stores alone does, for the routine with the serial: for each field in turn,
    // the formal whose value it takes or, where there is none, the literal.
    struct Told {
        static constexpr size_t kMost = kMostInBlock;
        static constexpr uint8_t kLiteral = 0xff;
        uint64_t routine = 0;
        uint8_t count = 0;  // none where the body is anything else
        // Whether there are fields, and this call gives each formal, all of them normal ones, a plain
        // argument of its own, in order: then no scope is needed to bind them (see give_at_once).
        bool given_in_order = false;
        std::array<Name, kMost> fields{};
        std::array<uint8_t, kMost> formals{};
        std::array<Glimpse, kMost> literals{};
    };

    const Told& told_for(const Script& script) {
        if (script.routine->serial != told_.routine) [[unlikely]] {
            tell(script);
        }
        return told_;
    }

    // Each formal at most once, so that no two fields could share a number that one of them boxed.
    [[gnu::noinline]] void tell(const Script& script) {
        told_ = {.routine = script.routine->serial};
        Told told = told_;
        Node* const body = static_cast<CompiledRoutine&>(*script.routine).body();
        const std::span<Node* const> statements = statements_of(body);
        if (statements.size() > Told::kMost) return;
        const std::vector<Formal>& formals = script.routine->formals;
        uint64_t taken = 0;
        for (Node* statement : statements) {
            FieldStore store;
            if (!describes_field_store(statement, store)) return;
            const auto fields = std::span(told.fields).first(told.count);
            if (std::ranges::find(fields, store.field) != fields.end()) return;
            uint8_t formal = Told::kLiteral;
            if (store.local) {
                const auto found = std::ranges::find(formals, store.local, &Formal::name);
                const auto place = static_cast<size_t>(found - formals.begin());
                if (found == formals.end() || place >= 64 || (taken >> place & 1)) return;
                taken |= uint64_t{1} << place;
                formal = static_cast<uint8_t>(place);
            }
            told.fields[told.count] = store.field;
            told.formals[told.count] = formal;
            told.literals[told.count++] = store.literal;
        }
        const std::vector<ExpressionList::Item>& items = arguments_.items;
        told.given_in_order =
            told.count > 0 && items.size() == formals.size() && formals.size() <= Told::kMost &&
            std::ranges::all_of(formals,
                                [](const Formal& formal) { return formal.role == Formal::kNormal; }) &&
            std::ranges::none_of(items, [](const auto& item) { return item.label || item.is_splat; });
        told_ = told;
    }

    // Whether each formal that a field takes holds a value, as reading it needs.
    static bool can_give(const Told& told, const Entry* formals) {
        for (size_t i = 0; i < told.count; ++i) {
            if (told.formals[i] != Told::kLiteral &&
                formals[told.formals[i]].cell.glimpse().kind == Kind::None)
                return false;
        }
        return true;
    }

    // `cell_of(place)` is the cell of the formal at that place, which the field takes over.
    template <typename CellOf>
    [[gnu::always_inline]] static void give_fields(const Told& told, CellOf cell_of, Object* instance) {
        for (size_t i = 0; i < told.count; ++i) {
            const uint8_t formal = told.formals[i];
            const Cell cell = formal == Told::kLiteral ? Cell::of_number(told.literals[i])
                                                       : std::exchange(cell_of(formal), Cell());
            instance->variables.add(told.fields[i], cell);
        }
    }

    // The cells of give_at_once(), which evaluate_into() fills one after the other. Only those filled are
    // read, so they are not cleared beforehand.
    union Given {
        Given() {}
        std::span<Cell> first(size_t count) { return std::span(cells).first(count); }
        std::array<Cell, Told::kMost> cells;
    };

    // An "init" that only gives fields, each formal of which gets a plain argument of the call in order:
    // the arguments are evaluated into cells of their own, as a direct call binds them, and go from there
    // into the fields. Neither "init" nor a scope for it is needed, since nothing runs in its body, and
    // nobody can see a scope that nothing runs in. What a formal gets that no field takes is let go of where
    // the end of the call would let go of it, before the object is returned.
    [[gnu::noinline]] Value give_at_once(Parser& parser, Value& receiver, const Script& script) {
        Object* klass = receiver.object();
        const uint64_t epoch = runtime.epoch;
        const Object* own_class = klass->klass;
        const std::span<const ExpressionList::Item> items(arguments_.items);
        Given given;
        for (size_t place = 0; place < items.size(); ++place) {
            if (Value failure; !evaluate_into<true>(given.cells[place], items[place].node, parser, failure))
                [[unlikely]] {
                return abandon(parser, given.first(place), std::move(failure));
            }
        }
        // "new" and "init" are those that are found after the arguments, which may have defined others.
        if (epoch != runtime.epoch || own_class != klass->klass) [[unlikely]] {
            return send_given(parser, receiver, given.first(items.size()));
        }
        // Told again: the arguments may have run this site for another routine.
        const Told& told = told_for(script);
        Value instance = allocate_instance(klass);
        give_fields(
            told, [&](uint8_t place) -> Cell& { return given.cells[place]; }, instance.object());
        for (const Cell& left : given.first(items.size())) left.release();
        initialised(klass, instance.object());
        return instance;
    }

    // The arguments that give_at_once() evaluated become temporaries again, as if the call had never begun.
    [[gnu::noinline]] static Value abandon(Parser& parser, std::span<Cell> given, Value failure) {
        for (Cell& cell : given) take_back(cell);
        return failure.is_raised() ? std::move(failure) : ExpressionList::missing_item(parser);
    }

    // The message after all, with the arguments that give_at_once() evaluated as the general road reads
    // them: a local whose number was passed as it stands is shared, boxed in place, since only literals and
    // other locals followed it and it holds that number still.
    [[gnu::noinline]] Value send_given(Parser& parser, Value& receiver, std::span<Cell> given) {
        ArgumentList arguments;
        for (size_t place = 0; place < given.size(); ++place) {
            Value argument = take_back(given[place]);
            Node* node = arguments_.items[place].node;
            if (argument.kind() != Kind::Object && node->shape == Shape::Local &&
                static_cast<Read<LocalPlace>*>(node)->is_last_argument()) {
                if (Object* shared = shared_local(node, parser)) argument = Value::of(shared);
            }
            arguments.add(std::move(argument), nullptr);
        }
        return message_.send(parser, receiver, arguments.get());
    }

    Value send(Parser& parser, Value& receiver) {
        ArgumentList arguments;
        if (Value failure; !arguments_.evaluate(parser, arguments, failure)) return failure;
        return message_.send(parser, receiver, arguments.get());
    }

    // Where "new" is the built-in one and its "init" is not called directly, what the message would run:
    // the object made and its "init" run by instantiate(), with the same failure. "new" is the one found
    // after the arguments.
    [[gnu::noinline]] Value make(Parser& parser, Value& receiver) {
        if (!runtime.shortcuts) return send(parser, receiver);
        ArgumentList arguments;
        if (Value failure; !arguments_.evaluate(parser, arguments, failure)) return failure;
        if (!is_built_in_new(message_.find(key_of(receiver)), receiver) || stack_exhausted())
            return message_.send(parser, receiver, arguments.get());
        Result<Value> made = instantiate(receiver.object(), arguments.get());
        if (!made.error()) [[likely]] {
            return std::move(made.value());
        }
        Value result;
        leave_call(made.error(), result, message_.location(), message_.name()->c_str(), parser);
        return result;
    }

    static bool is_built_in_new(const Found& method, Value& receiver) {
        return method.function && method.function->builtin == new_instance && runtime.shortcuts &&
               receiver.kind() == Kind::Object && data_of<Class>(receiver.object());
    }

    [[gnu::noinline]] Value construct(Parser& parser, Value& receiver, const Found& init,
                                      const DirectCall::Plan& plan) {
        static const Name kInit = intern("init");
        Object* klass = receiver.object();
        const uint64_t epoch = runtime.epoch;
        const Object* own_class = klass->klass;
        Activation call(*init.function);
        if (Value failure; !direct_.bind(parser, arguments_, plan, call, failure)) return failure;

        // "new" and "init" are those that are found after the arguments, which may have defined others.
        if (epoch != runtime.epoch || own_class != klass->klass) [[unlikely]] {
            return DirectCall::unbind(
                arguments_, call, [&](Arguments taken) { return message_.send(parser, receiver, taken); });
        }
        Error raised;
        {
            Value instance = allocate_instance(klass);
            Value result = [&] {
                const Told& told = told_for(call.script());
                Entry* formals = call.scope()->variables.first();
                // In a class or package body, run() would run the body as that of another receiver.
                if (told.count && !(parser.in_class | parser.in_package) && can_give(told, formals)) {
                    return call.run(parser, kInit->c_str(), instance.object(), [&](Routine&, Parser&) {
                        give_fields(
                            told, [&](uint8_t place) -> Cell& { return formals[place].cell; },
                            instance.object());
                        return Value();
                    });
                }
                const MethodScope scope(parser, kInit, init.klass);
                const Override dropped(scope_of_dropped_result, call.scope());
                return call.run(parser, kInit->c_str(), instance.object(), RunInPlace{});
            }();
            if (!result.is_raised()) [[likely]] {
                initialised(klass, instance.object());
                return instance;
            }
            raised = init_raised(std::move(result));
        }
        Value result;
        leave_call(std::move(raised), result, message_.location(), message_.name()->c_str(), parser);
        return result;
    }

    [[gnu::always_inline]] static Value object_in(Node* local, Parser& parser) {
        const Glimpse held = static_cast<Read<LocalPlace>*>(local)->glimpse(parser);
        return held.kind == Kind::Object ? Value::of(held.object()) : Value{};
    }

    Node* receiver_;
    ExpressionList arguments_;
    Message message_;
    DirectCall direct_;
    KnownInit known_;
    Told told_;
    const bool of_local_;  // whether the receiver is a variable's
};

}  // namespace

Node* Compiler::construction(const zav_ast_t& tree) {
    return make<Construction>(required(tree.child1), name_of(tree), list(tree.child2), location_of(tree));
}

}  // namespace zav::eval
