// A module's file is [lib]NAME[-DIGITS].so, anywhere below the module directory.
#include "interpreter/loading/module_search.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <apr_file_info.h>
#include <apr_lib.h>
#include <pcre2.h>
#include <zav/config.h>
#include <zav/errors.h>
#include <zav/session.h>
#include <zavkl/dir.h>

#include <vector>
#include <zavxx/owners.hpp>
#include <zavxx/text.hpp>

#include "platform/os/binary.hpp"

namespace zav {
namespace {

using Pattern = Owned<pcre2_code, pcre2_code_free>;
using Paths = std::vector<std::string>;

Result<const char*> module_directory(apr_pool_t* pool) {
    if (ZavModDir) return ZavModDir;
    char* directory = nullptr;
    ZAV_TRY(ZavRootDir ? Error(zav_conf_root_relative_path("modules", &directory, pool))
                       : check_apr(apr_filepath_get(&directory, 0, pool)));
    return directory;
}

Result<Paths> libraries_below(const char* directory, apr_pool_t* pool) {
    Paths paths;
    zavkl_dir_ctx_t walk{};
    walk.flags = ZAVKL_DIR_RECURSIVE;
    walk.usr = &paths;
    walk.callback = [](const char* path, void* found, apr_pool_t*) -> zavkl_error_t* {
        static_cast<Paths*>(found)->emplace_back(path);
        return nullptr;
    };
    const char* pattern = zavkl_str_psprintf(pool, "*.%s", os::kSharedLibraryExtension);
    zav_ses_flush(nullptr);  // the walk writes its warnings to the process's own streams
    ZAV_TRY(zavkl_dir_traverse(directory, pattern, nullptr, &walk, pool));
    return paths;
}

Result<Pattern> file_pattern(std::string_view name) {
    Text literal;
    for (const char c : name) {
        if (!apr_isalnum(c)) literal.append('\\');
        literal.append(c);
    }
    Text source;
    source.appendf(R"(.*(\\|\/)(lib)?%s(-[0-9]+)?(\.%s)$)", literal.c_str(), os::kSharedLibraryExtension);

    int code = 0;
    PCRE2_SIZE offset = 0;
    Pattern pattern(pcre2_compile(PCRE2_SPTR(source.c_str()), source.size(), 0, &code, &offset, nullptr));
    if (pattern) return pattern;
    PCRE2_UCHAR message[120];
    pcre2_get_error_message(code, message, sizeof message);
    return failf(ZavModuleEC, "Cannot compile regex, %s", message);
}

}  // namespace

Result<std::string> find_module_file(const char* name, apr_pool_t* pool) {
    const char* directory = ZAV_TRY(module_directory(pool));
    const Paths paths = ZAV_TRY(libraries_below(directory, pool));
    const Pattern pattern = ZAV_TRY(file_pattern(name));
    const Owned<pcre2_match_data, pcre2_match_data_free> match(
        pcre2_match_data_create_from_pattern(pattern.get(), nullptr));
    for (const std::string& path : paths) {
        if (pcre2_match(pattern.get(), PCRE2_SPTR(path.c_str()), path.size(), 0, 0, match.get(), nullptr) >=
            0) {
            return path;
        }
    }
    return failf(ZavModuleEC, "Cannot find a file for module '%s' in directory '%s'", name, directory);
}

}  // namespace zav
