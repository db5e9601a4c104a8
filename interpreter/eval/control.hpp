// The signal with which every loop iteration begins, and the statements of a body.
#pragma once

#include <zavkl/signal.h>

#include <span>

#include "interpreter/eval/node.hpp"

namespace zav::eval {

// The statements of a body in their order: those of a statement list, or else the body itself.
std::span<Node* const> statements_of(Node* const& body);

inline void emit_loop_signal(Parser& parser) {
    if (runtime.loop_signal_due)
        zavkl_error_clear(zavkl_obj_emit_signal(ZavMainObject, ZavCheckDelObjSignal, &parser));
}

}  // namespace zav::eval
