// Paths under the installation root, and the versions of the language and of the library.
#include <apr_file_info.h>
#include <zav/config.h>

#include <zavxx/error.hpp>

using namespace zav;

zavkl_error_t* zav_conf_initialize(void) {
    return nullptr;
}

zavkl_error_t* zav_conf_terminate(void) {
    return nullptr;
}

zavkl_error_t* zav_conf_root_relative_path(const char* relative, char** out, apr_pool_t* pool) {
    if (!ZavRootDir) return fail(0, "Zav root directory is unknown.");
    const apr_status_t status = apr_filepath_merge(out, ZavRootDir, relative, APR_FILEPATH_TRUENAME, pool);
    const bool merged =
        APR_STATUS_IS_ENOENT(status) || APR_STATUS_IS_ENOTDIR(status) || APR_STATUS_IS_EPATHWILD(status);
    return merged ? Error() : check_apr(status);
}

int zav_version_major(void) {
    return 1;
}

int zav_version_minor(void) {
    return 0;
}

const char* zav_version_string(void) {
    return "1.0";
}

int zavl_version_major(void) {
    return 1;
}

int zavl_version_minor(void) {
    return 0;
}

int zavl_version_patch(void) {
    return 0;
}

const char* zavl_version_string(void) {
    return "1.0.0";
}
