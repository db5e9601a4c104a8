// IO and File. Their instances can do nothing; the class File has two functions on paths.

#include <apr_file_info.h>
#include <zav/io.h>
#include <zavkl/str.h>
#include <zavkl/util.h>

#include "engine/native/call.hpp"

// Registers the two classes and gives File its path functions. zav_ioc_engine_init must run first,
// because it sets ZavIOClass, on which zav_filec_engine_init builds File. Both path functions take
// their one String through path_argument and work on a buffer on the stack.
zavkl_obj_t* ZavIOClass;
zavkl_obj_t* ZavFileClass;

using namespace zav;

namespace {

struct IO {
    using Data = uint64_t;
    static constexpr uint32_t kType = ZAV_DTYPE_IO;
};

constexpr size_t kPathSize = 4096;

// The pointer leads into the String's own characters and is no copy, so each caller uses it at
// once, within the call that holds the argument.
Result<const char*> path_argument(Call& call) {
    static constexpr zav_argdef_t kArguments[] = {{nullptr, {ZAV_DTYPE_STRING}, ZAV_ARG_REQUIRED}};
    const auto [path] = ZAV_TRY(call.match(kArguments));
    return ZAV_TRY(text_of(*path)).data();
}

// A path that cannot be examined does not exist.
Error exists(Call& call) {
    char path[kPathSize];
    zavkl_str_strlcpy(path, ZAV_TRY(path_argument(call), "Cannot check file existence."), sizeof path);
    apr_finfo_t information;
    // No APR_FINFO_LINK is asked for, so a symbolic link is followed and one that leads nowhere
    // counts as missing. APR_INCOMPLETE means that the file was found but some of its details were
    // not, which is enough here.
    const apr_status_t status = apr_stat(&information, path, 0, call.pool());
    return call.answer_boolean(status == APR_SUCCESS || status == APR_INCOMPLETE);
}

Error last_component(Call& call) {
    constexpr const char* kContext = "Cannot create basename of file.";
    char name[kPathSize];
    zavkl_util_basename(ZAV_TRY(path_argument(call), kContext), name, sizeof name);
    return call.answer_text(name).wrap(kContext);
}

constexpr Method kMethods[] = {{"init", init<IO>, kLifecycle}, {"fini", fini<IO>, kLifecycle}};
constexpr Method kFileFunctions[] = {{"exist?", exists}, {"basename", last_component}};

}  // namespace

zavkl_error_t* zav_ioc_engine_init(apr_pool_t*) {
    constexpr const char* kContext = "Cannot initialize IO class.";
    ZAV_TRY(register_type(IO::kType, "io"), kContext);
    return define_class(&ZavIOClass, "IO", ZavObjectClass, kMethods).wrap(kContext);
}

zavkl_error_t* zav_filec_engine_init(apr_pool_t*) {
    constexpr const char* kContext = "Cannot initialize File class.";
    ZAV_TRY(define_class(&ZavFileClass, "File", ZavIOClass, kMethods), kContext);
    // Both spellings work: File::basename(path) and File.basename(path).
    ZAV_TRY(add_functions(ZavFileClass, kFileFunctions), kContext);
    return add_own_methods(ZavFileClass, kFileFunctions).wrap(kContext);
}

// Gives self its IO record; the other parameters are ignored.
zavkl_error_t* ioc_init_func(zavkl_obj_t* self, zav_ast_t*, zav_ast_t**, void*, zav_parser_t*, apr_pool_t*) {
    return attach<IO>(as_object(self)).error();
}
