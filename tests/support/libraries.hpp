// A host of the smallest kind, for the tests and the fuzzers. The kernel library must be running.
#pragma once

#include <zavxx/error.hpp>

namespace zav::test {

Error start_libraries(apr_pool_t* pool);
Error stop_libraries();

// A session from one file to another.
Error run_session(const char* script, const char* output);

}  // namespace zav::test
