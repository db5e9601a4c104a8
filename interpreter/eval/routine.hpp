// The code of a script function as the evaluator compiles it.
//
// Every Routine is one of these: the evaluator compiles each script function it defines, and nothing else
// makes routines. The evaluator's own calls therefore run the body in place rather than through the
// virtual Routine::run, which spares each call a frame and a call that the processor has to predict.
#pragma once

#include <zavxx/owners.hpp>

#include "interpreter/eval/compiler.hpp"

namespace zav::eval {

class CompiledRoutine final : public Routine {
public:
    CompiledRoutine(const zav_ast_t* body, std::vector<Formal> formal_list);
    CompiledRoutine(const CompiledRoutine&) = delete;

    // A body that gives nothing yields nil, but not to the "init" whose result is dropped unseen.
    [[gnu::always_inline]] Value run_here(Parser& parser) {
        Value result = run_->evaluate(parser);
        if (result.is_nothing() && yields_nil_ && parser.local_scope != scope_of_dropped_result) {
            result.make_single();
        }
        return result;
    }

    Value run(Parser& parser) override { return run_here(parser); }

    // What run_here() evaluates, for a caller that can tell what it does.
    Node* body() const { return body_; }

    // The same as glance(), in place, for the evaluator's own calls.
    [[gnu::always_inline]] Value glance_here(Parser& parser, zavkl_obj_t* self) {
        return glance_at(*glance_, glances_field_, parser, self);
    }

    Value glance(Parser& parser, zavkl_obj_t* self) override { return glance_here(parser, self); }

    // The same as glimpse(), in place, for the evaluator's own calls.
    [[gnu::always_inline]] Glimpse glimpse_here(Parser& parser, zavkl_obj_t* self) {
        const Override receiver(parser.self, self);
        return glance_->glimpse(parser);
    }

    Glimpse glimpse(Parser& parser, zavkl_obj_t* self) override { return glimpse_here(parser, self); }

    // Whether the glance gives a variable of the receiver, its own object, rather than a new number.
    bool glances_field() const { return glances_field_; }

private:
    Pool tree_pool_;
    Code code_;
    Node* body_;
    Node* run_;  // what a call evaluates: the body, or a node that runs its statements for fewer registers
    bool yields_nil_;
    Node* glance_ = nullptr;  // the body again, for Routine::glance
    bool glances_field_ = false;
};

// Runs a routine's body for Activation::run, in place.
struct RunInPlace {
    Value operator()(Routine& routine, Parser& parser) const {
        return static_cast<CompiledRoutine&>(routine).run_here(parser);
    }
};

}  // namespace zav::eval
