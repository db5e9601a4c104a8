// The data of a Symbol.
#pragma once

#include <zav/symbol.h>

#include "engine/objects/object.hpp"

namespace zav {

struct Symbol {
    using Data = const char*;  // the text of an interned name; null until the Symbol is named
    static constexpr uint32_t kType = ZAV_DTYPE_SYMBOL;
    static zavkl_obj_t* klass() { return ZavSymbolClass; }
};

}  // namespace zav
