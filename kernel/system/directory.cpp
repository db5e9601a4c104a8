// Walking a directory tree. A directory is read to its end and closed before its subdirectories are
// entered, so the walk holds one descriptor however deep it goes.
#include <apr_file_info.h>
#include <apr_fnmatch.h>
#include <apr_strings.h>
#include <zavkl/dir.h>

#include <algorithm>
#include <span>
#include <string_view>
#include <zavxx/owners.hpp>

using namespace zav;

namespace {

constexpr apr_int32_t kWanted =
    APR_FINFO_NAME | APR_FINFO_TYPE | APR_FINFO_SIZE | APR_FINFO_ATIME | APR_FINFO_CTIME | APR_FINFO_MTIME;

apr_array_header_t* new_texts(apr_pool_t* pool) {
    return apr_array_make(pool, 0, sizeof(char*));
}

std::span<char* const> texts_of(const apr_array_header_t* array) {
    return {reinterpret_cast<char**>(array->elts), static_cast<size_t>(array->nelts)};
}

Error check_directory(apr_status_t status, const char* directory) {
    return status == APR_SUCCESS ? nullptr
                                 : zavkl_error_aprwrapf_i(status, 0, nullptr, nullptr, "(%s)", directory);
}

Result<char*> path_of(const char* directory, const apr_finfo_t& entry, apr_pool_t* pool) {
    char* path = nullptr;
    ZAV_TRY(check_apr(apr_filepath_merge(&path, directory, entry.name, APR_FILEPATH_NATIVE, pool)));
    return path;
}

Error offer_file(const char* path, const zavkl_dir_ctx_t& context, apr_pool_t* pool) {
    if (!matchToCompositePattern(path, context.include, &context.flags)) return {};
    if (context.exclude && matchToCompositePattern(path, context.exclude, &context.flags)) return {};
    Error error = context.callback(path, context.usr, pool);
    if (context.flags & ZAVKL_DIR_STOP_ON_ERROR) return error;
    error.report();
    return {};
}

bool is_to_be_entered(std::string_view name, const zavkl_dir_ctx_t& context) {
    return context.flags & ZAVKL_DIR_RECURSIVE && name != "." && name != "..";
}

// Offers the directory's files and returns the paths of the subdirectories to enter.
Result<apr_array_header_t*> read_directory(const char* directory, const zavkl_dir_ctx_t& context,
                                           apr_pool_t* pool, apr_pool_t* entry_pool) {
    apr_dir_t* handle = nullptr;
    ZAV_TRY(check_directory(apr_dir_open(&handle, directory, pool), directory));
    Owned<apr_dir_t, apr_dir_close> entries(handle);
    apr_array_header_t* subdirectories = new_texts(pool);

    for (;;) {
        apr_pool_clear(entry_pool);
        apr_finfo_t entry{};
        const apr_status_t status = apr_dir_read(&entry, kWanted, entries.get());
        if (APR_STATUS_IS_ENOENT(status)) break;
        // Only an incomplete entry can be stepped over; any other failure would be repeated for ever.
        if (status != APR_INCOMPLETE) ZAV_TRY(check_directory(status, directory));

        if (!entry.name) {
            Error(zavkl_error_create_i(ZAVKL_ERROR_TYPE_WARNING, 0, 0, nullptr, nullptr, nullptr,
                                       "info.name is NULL"))
                .report(stdout);
        } else if (entry.filetype == APR_DIR && is_to_be_entered(entry.name, context)) {
            char* path = ZAV_TRY(path_of(directory, entry, pool));
            APR_ARRAY_PUSH(subdirectories, char*) = path;
        } else if (status == APR_SUCCESS && (entry.filetype == APR_REG || entry.filetype == APR_LNK)) {
            const char* path = ZAV_TRY(path_of(directory, entry, entry_pool));
            ZAV_TRY(offer_file(path, context, entry_pool));
        }
    }
    ZAV_TRY(check_apr(apr_dir_close(entries.release())));
    return subdirectories;
}

Error walk(const char* directory, const zavkl_dir_ctx_t& context, apr_pool_t* pool) {
    const Pool entry_pool = ZAV_TRY(create_pool(pool));
    const apr_array_header_t* subdirectories =
        ZAV_TRY(read_directory(directory, context, pool, entry_pool.get()));
    for (const char* subdirectory : texts_of(subdirectories)) {
        apr_pool_clear(entry_pool.get());
        ZAV_TRY(walk(subdirectory, context, entry_pool.get()));
    }
    return {};
}

}  // namespace

void compilePattern(const char* list, apr_array_header_t** patterns, apr_pool_t* pool) {
    if (!list) return;
    *patterns = new_texts(pool);
    char* rest = nullptr;
    for (char* start = apr_pstrdup(pool, list); char* pattern = apr_strtok(start, ";", &rest);
         start = nullptr) {
        APR_ARRAY_PUSH(*patterns, char*) = pattern;
    }
}

int matchToCompositePattern(const char* path, const apr_array_header_t* patterns, const uint32_t* flags) {
    if (!patterns) return 1;
    return path && std::ranges::any_of(texts_of(patterns), [&](const char* pattern) {
               return apr_fnmatch(pattern, path, *flags & ZAVKL_DIR_FNMATCH_FLAGS) == APR_SUCCESS;
           });
}

zavkl_error_t* zavkl_dir_traverse(const char* directory, const char* include, const char* exclude,
                                  zavkl_dir_ctx_t* context, apr_pool_t* pool) {
    compilePattern(include, &context->include, pool);
    compilePattern(exclude, &context->exclude, pool);
    return walk(directory, *context, pool).wrap("Cannot traverse directories.");
}
