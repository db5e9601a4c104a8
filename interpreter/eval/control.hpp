// The signal with which every loop iteration begins, and the statements of a body.
#pragma once

#include <zavkl/signal.h>

#include <span>

#include "interpreter/eval/node.hpp"

namespace zav::eval {

// The statements of a body in their order: those of a statement list, or else the body itself.
std::span<Node* const> statements_of(Node* const& body);

class Compiler;

// What a function's calls evaluate for its body: the body itself, or for a list of two or three statements a
// node that runs them as the list does, with fewer of the processor's registers saved on the way.
Node* run_of_body(Node* body, Compiler& compiler);

inline void emit_loop_signal(Parser& parser) {
    if (runtime.loop_signal_due)
        zavkl_error_clear(zavkl_obj_emit_signal(ZavMainObject, ZavCheckDelObjSignal, &parser));
}

}  // namespace zav::eval
