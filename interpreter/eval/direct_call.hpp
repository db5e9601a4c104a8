// The shortcut for calls of script functions.
//
// Which formal an argument goes to depends only on how the call is written and on the function's formals.
// A call site works that out once, and then evaluates its arguments straight into the new scope.
#pragma once

#include <algorithm>
#include <array>
#include <span>

#include "engine/dispatch/activation.hpp"
#include "interpreter/eval/access.hpp"
#include "interpreter/eval/compiler.hpp"
#include "interpreter/eval/lists.hpp"
#include "interpreter/eval/places.hpp"
#include "interpreter/eval/routine.hpp"

namespace zav::eval {

class DirectCall {
public:
    static constexpr uint8_t kNoRest = 0xff;

    // Which formal each argument goes to, worked out for one routine. A site may call several in turn (a
    // method of each class in a loop over shapes), so it keeps a few.
    struct Plan {
        uint64_t routine = 0;      // its serial
        uint64_t places = 0;       // for each argument in turn, the place of its formal
        uint64_t formal_bits = 0;  // those of the formals' names, for the scope's table
        uint32_t defaulted = 0;    // a bit for each formal that gets no argument
        bool possible = false;
        // Whether the positional arguments are counted out as they come, for a rest formal or a spread (see
        // bind_gathering). Then `places` and `defaulted` are those of the labelled arguments and named
        // formals alone. Such a plan that is not possible by itself is so for a call whose spreads are told
        // to fit beforehand (see counted).
        bool gathers = false;
        uint8_t normal = 0;      // the normal formals, which come first
        uint8_t required = 0;    // those of them without a default, for a plan that gathers
        uint8_t rest = kNoRest;  // the rest formal's place
        // Whether the routine may tell the call's value at a glance (Routine::glance): a call without
        // arguments of a routine that glances, until the routine once could not tell.
        bool glances = false;
    };

    // How this call of the function can be made directly; null when it has to go the general way.
    const Plan* plan_for(const Function* function, const ExpressionList& arguments) {
        if (!function || !function->script || !runtime.shortcuts || stack_exhausted()) return nullptr;
        const Plan& last = plans_[0];
        if (function->script->serial != last.routine) [[unlikely]] {
            return plan_among_others(*function->script, arguments);
        }
        return last.possible ? &last : counted(last, arguments);
    }

    // After a glance that could not tell: this site makes the call from now on.
    void stop_glancing(const Plan& plan) { plans_[&plan - plans_.data()].glances = false; }

    // The value of the call at a glance, with the arguments' glimpses for the first formals and the
    // defaults' for the others, or nothing. Only for a plan that glances.
    [[gnu::always_inline]] static Value glance(Parser& parser, const ExpressionList& arguments,
                                               const Function& function, zavkl_obj_t* self) {
        if (!glance_at_arguments(parser, arguments, function)) return {};
        return static_cast<CompiledRoutine&>(*function.script->routine).glance_here(parser, self);
    }

    // What the same glance shows, for a parent that only calculates with it or tests it: a new number, a
    // truth or nil; nothing where the call has to be made. Only for a plan that glances, of a call with
    // arguments, whose glance is no variable's object. Such a call may be the argument of another glance,
    // whose arguments so far stand where this one puts its own: it leaves them as they were.
    [[gnu::always_inline]] static Glimpse glimpse(Parser& parser, const ExpressionList& arguments,
                                                  const Function& function, zavkl_obj_t* self) {
        if (function.script->routine->formals.size() > kKeptNear) [[unlikely]] {
            return glimpse_keeping_all(parser, arguments, function, self);
        }
        // As many places as there are formals at most, as moves of a fixed size rather than a copy of a
        // counted one.
        const std::array<Glimpse, kKeptNear> kept = first_glanced();
        const Glimpse seen = glimpse_in_place(parser, arguments, function, self);
        std::copy_n(kept.begin(), kKeptNear, glanced_arguments.begin());
        return seen;
    }

    // Evaluates the arguments into the activation's scope. False when one of them raised; `failure` is then
    // the exception.
    [[gnu::always_inline]] bool bind(Parser& parser, const ExpressionList& arguments, const Plan& plan,
                                     Activation& call, Value& failure) const {
        Entry* formals = call.declare_formals(plan.formal_bits);
        if (plan.gathers) [[unlikely]] {
            Value gathering_failure = bind_gathering(parser, arguments, plan, formals, call);
            if (gathering_failure.is_nothing()) return true;
            failure = std::move(gathering_failure);
            return false;
        }
        // An argument may run this same site for another function, and so change its plans.
        uint64_t places = plan.places;
        uint32_t defaulted = plan.defaulted;
        for (const ExpressionList::Item& item : arguments.items) {
            Cell& cell = formals[places & kPlaceMask].cell;
            places >>= kPlaceBits;
            if (item.node->makes_numbers && item.node->glimpse_depth > 0 && runtime.shortcuts) {
                if (const Glimpse number = item.node->glimpse(parser); number.is_number()) {
                    cell = Cell::of_number(number);
                    continue;
                }
            }
            // A local is shared with the callee, as a box, without a pin on the way; one that the call reads
            // for the last time gives its number as it is.
            if (item.node->shape == Node::Shape::Local && runtime.shortcuts) {
                if (pass_local(cell, item.node, parser)) continue;
            }
            Value value = item.node->evaluate(parser);
            if (value.is_raised() || value.is_nothing()) [[unlikely]] {
                failure = abandon(parser, call, std::move(value));
                return false;
            }
            cell = Cell::take(std::move(value));
        }
        bind_defaults(defaulted, formals, call);
        return true;
    }

    // Gives the formal of a call's one positional argument a value evaluated already, as a writer of an
    // attribute is called, and the other formals their defaults. Only for a plan that does not gather.
    [[gnu::always_inline]] static void bind_evaluated(const Plan& plan, Activation& call, Value&& value) {
        Entry* formals = call.declare_formals(plan.formal_bits);
        formals[plan.places & kPlaceMask].cell = Cell::take(std::move(value));
        bind_defaults(plan.defaulted, formals, call);
    }

    // Takes bound arguments out of the scope again, for a call that has to go the general way after all.
    static void unbind(const ExpressionList& arguments, Activation& call, ArgumentList& out);
    // The same, handing them to `send`. Out of line, so that the room for the list is not taken from the
    // frame of every call: a recursion goes through that frame at each level.
    template <typename Send>
    [[gnu::noinline]] static Value unbind(const ExpressionList& arguments, Activation& call, Send send) {
        ArgumentList taken;
        unbind(arguments, call, taken);
        return send(taken.get());
    }

private:
    static constexpr int kPlaceBits = 4;
    static constexpr uint64_t kPlaceMask = (1 << kPlaceBits) - 1;
    static_assert(Table::kScopeRoom <= kPlaceMask + 1);

    static constexpr size_t kPlans = 4;

    // The formals of a glimpsed call for which the places of another glance's arguments are kept near.
    static constexpr size_t kKeptNear = 4;
    static_assert(kKeptNear <= Table::kScopeRoom);

    static std::array<Glimpse, kKeptNear> first_glanced() {
        std::array<Glimpse, kKeptNear> first;
        std::copy_n(glanced_arguments.begin(), kKeptNear, first.begin());
        return first;
    }

    [[gnu::always_inline]] static Glimpse glimpse_in_place(Parser& parser, const ExpressionList& arguments,
                                                           const Function& function, zavkl_obj_t* self) {
        if (!glance_at_arguments(parser, arguments, function)) return {};
        const Glimpse seen =
            static_cast<CompiledRoutine&>(*function.script->routine).glimpse_here(parser, self);
        return seen.kind <= Kind::Float ? seen : Glimpse{};
    }

    // The same as glimpse() for a routine of more formals, which keeps all the places.
    [[gnu::noinline]] static Glimpse glimpse_keeping_all(Parser& parser, const ExpressionList& arguments,
                                                         const Function& function, zavkl_obj_t* self) {
        const std::array<Glimpse, Table::kScopeRoom> kept = glanced_arguments;
        const Glimpse seen = glimpse_in_place(parser, arguments, function, self);
        glanced_arguments = kept;
        return seen;
    }

    // Puts the arguments' glimpses and the defaults' where the glance reads them; false where one cannot
    // be glimpsed.
    [[gnu::always_inline]] static bool glance_at_arguments(Parser& parser, const ExpressionList& arguments,
                                                           const Function& function) {
        if (!may_glance(function)) return false;
        for (size_t place = 0; place < arguments.items.size(); ++place) {
            glanced_arguments[place] = look_at_operand(arguments.items[place].node, parser);
            if (glanced_arguments[place].kind == Kind::None) return false;
        }
        return glance_at_defaults(*function.script, arguments.items.size());
    }

    [[gnu::always_inline]] static void bind_defaults(uint32_t defaulted, Entry* formals, Activation& call) {
        for (; defaulted; defaulted &= defaulted - 1) {
            const int place = std::countr_zero(defaulted);
            formals[place].cell = Cell::hold(call.script().defaults[place].get());
        }
    }

    // The plan for a routine other than the first plan's. A site that takes turns among a few routines (a
    // message to shapes of several classes), or that has gone on to another (a function handed one block
    // after another), finds it among the other plans here, without a call.
    [[gnu::always_inline]] const Plan* plan_among_others(const Script& script,
                                                         const ExpressionList& arguments) {
        const uint64_t routine = script.serial;
        for (const Plan& other : std::span(plans_).subspan<1>()) {
            if (other.routine == routine) return other.possible ? &other : counted(other, arguments);
        }
        return plan_anew(script, arguments);
    }
    // Makes the plan for a routine that none of the plans is for, in place of the oldest.
    [[gnu::noinline]] const Plan* plan_anew(const Script& script, const ExpressionList& arguments);
    [[gnu::noinline]] static const Plan* counted(const Plan& plan, const ExpressionList& arguments);
    static Plan plan(const Script& script, const ExpressionList& arguments);
    // Gives the argument the formal at `place`; false where there is no such formal, or it has one already.
    static bool take_place(Plan& plan, size_t place, size_t formal_count, int& shift);
    // Whether each formal that gets no argument has a default.
    static bool defaults_cover(const Plan& plan, const std::vector<Formal>& formals);
    static Plan plan_gathering(const Script& script, const ExpressionList& arguments);
    // Nothing, or the exception that an argument raised.
    [[gnu::noinline]] static Value bind_gathering(Parser& parser, const ExpressionList& arguments,
                                                  const Plan& given, Entry* formals, Activation& call);
    static void unbind_gathered(const ExpressionList& arguments, Activation& call, ArgumentList& out);
    static Value shared_as_read(const ExpressionList::Item& item, Value argument);
    // Also gives back the cells gathered for a rest formal.
    static Value abandon(Parser& parser, Activation& call, Value argument, std::span<Cell> gathered = {});

    // How many positional arguments the last bind_gathering() counted out. Only unbind() reads it, which
    // follows the bind it undoes with nothing in between.
    static inline size_t gathered_ = 0;

    std::array<Plan, kPlans> plans_{};
    uint8_t next_ = 0;  // the plan that the next routine replaces
};

}  // namespace zav::eval
