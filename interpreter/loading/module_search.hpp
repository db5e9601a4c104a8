// Finding the file of a plug-in module.
#pragma once

#include <string>
#include <zavxx/error.hpp>

namespace zav {

// The first file, in the order of a walk through the module directory, that is named like the module.
Result<std::string> find_module_file(const char* name, apr_pool_t* pool);

}  // namespace zav
