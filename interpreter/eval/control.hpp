// The signal with which every loop iteration begins.
#pragma once

#include <zavkl/signal.h>

#include "interpreter/eval/node.hpp"

namespace zav::eval {

inline void emit_loop_signal(Parser& parser) {
    if (runtime.loop_signal_due)
        zavkl_error_clear(zavkl_obj_emit_signal(ZavMainObject, ZavCheckDelObjSignal, &parser));
}

}  // namespace zav::eval
