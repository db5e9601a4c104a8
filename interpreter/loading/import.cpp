// Script libraries. A library is known by the checksum of its text, not by its name: a copy under another
// name counts as imported, and a file that has changed does not.
#include <apr_strings.h>
#include <zav/config.h>
#include <zav/errors.h>
#include <zav/parser.h>
#include <zav/session.h>
#include <zavkl/str.h>
#include <zavkl/util.h>

#include <unordered_set>
#include <zavxx/owners.hpp>

#include "engine/runtime/pool_bound.hpp"
#include "interpreter/session/parser_engine.hpp"

namespace zav {
namespace {

// Finds a library file, takes the checksum of its text and runs it in a new parser on the caller's
// session. The set of checksums is shared by all imports and bound to the pool of the parser
// engine. zav_parse_import() goes through the search and the set; zav_parse_file() skips both and
// runs the path it is given.
PoolBound<std::unordered_set<uint32_t>> imported_checksums;

// `path` must be set before examine() is called. It points into the pool of the search and is
// valid only as long as that pool.
struct Library {
    char* path = nullptr;
    apr_finfo_t info{};

    apr_status_t examine(apr_pool_t* pool) {
        return apr_stat(&info, path, APR_FINFO_TYPE | APR_FINFO_SIZE, pool);
    }
};

Result<Library> find_library(const char* name, apr_pool_t* pool) {
    Library library;
    if (!ZavLibDirs) {
        ZAV_TRY(zav_conf_root_relative_path(zavkl_str_psprintf(pool, "%s.zav", name), &library.path, pool));
        ZAV_TRY(check_apr(library.examine(pool)));
        return library;
    }
    char* rest = nullptr;
    // apr_strtok() writes into the text it splits, so it gets a copy of ZavLibDirs. For "a;b" and
    // the name "x" it tries a/x.zav and then b/x.zav.
    for (const char* directory = apr_strtok(apr_pstrdup(pool, ZavLibDirs), ";", &rest); directory;
         directory = apr_strtok(nullptr, ";", &rest)) {
        library.path = zavkl_str_psprintf(pool, "%s/%s.zav", directory, name);
        // The first path that exists ends the search, whatever its type; import_library() checks
        // the type afterwards.
        if (library.examine(pool) == APR_SUCCESS) return library;
    }
    return failf(ZavFileEC, "Library '%s' was not found in '%s'", name, ZavLibDirs);
}

Result<uint32_t> checksum_of(const char* path, apr_pool_t* pool) {
    constexpr apr_size_t kBlockSize = apr_size_t{16} * 1024;
    apr_file_t* file = nullptr;
    ZAV_TRY(check_apr(apr_file_open(&file, path, APR_FOPEN_READ, APR_FPROT_OS_DEFAULT, pool)));
    void* block = apr_palloc(pool, kBlockSize);
    uint32_t checksum = 0;
    while (true) {
        apr_size_t count = kBlockSize;
        const apr_status_t status = apr_file_read(file, block, &count);
        if (APR_STATUS_IS_EOF(status)) break;
        ZAV_TRY(check_apr(status));
        // Each block continues from the checksum so far, so the size of the reads does not matter:
        // 40 KB are read as 16, 16 and 8.
        checksum = zavkl_util_crc32(checksum, block, count);
    }
    ZAV_TRY(check_apr(apr_file_close(file)));
    return checksum;
}

Error import_library(zav_parser_t* parser, const char* name, bool reimport) {
    // Holds the library's path, so it has to live until the script has run.
    const Pool pool = ZAV_TRY(create_pool(parser_engine.pool));
    const Library library = ZAV_TRY(find_library(name, pool.get()));
    const apr_filetype_e type = library.info.filetype;
    if (type != APR_REG && type != APR_LNK) return failf(ZavFileEC, "Invalid file type (%d)", type);
    if (library.info.size < 1) return fail(ZavImportLibIsEmptyEC);

    // It is recorded before it runs, so libraries may import each other once.
    const uint32_t checksum = ZAV_TRY(checksum_of(library.path, pool.get()));
    const bool is_new = imported_checksums.in(parser_engine.pool).insert(checksum).second;
    // With `reimport` a known library runs again; the set is the same either way.
    if (!is_new && !reimport) return fail(ZavAlreadyImportedLibEC);
    return zav_parse_file(parser, library.path);
}

}  // namespace
}  // namespace zav

using namespace zav;

zavkl_error_t* zav_parse_import(zav_parser_t* parser, const char* name, int reimport) {
    return import_library(parser, name, reimport != 0).wrap("Unable to import Zav library.");
}

zavkl_error_t* zav_parse_file(zav_parser_t* parser, const char* path) {
    return zav_ses_run_new_parser(parser->session, ZAV_SESIO_FILE, path);
}
