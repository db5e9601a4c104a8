// What the other error units need of the message registry.
#pragma once

#include <zavkl/error.h>

namespace zav {

// False when the error mutex cannot be created.
bool start_error_registry(apr_pool_t* pool);
void stop_error_registry();

// Null for a code below the registered range that the kernel does not know.
const char* error_code_text(int32_t code);

}  // namespace zav
