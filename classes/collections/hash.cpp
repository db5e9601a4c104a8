// Hash: a class and a data type, with no contents and no methods beyond creation and deletion.

#include <zav/hash.h>

#include "engine/native/call.hpp"

zavkl_obj_t* ZavHashClass;

using namespace zav;

namespace {

struct Hash {
    struct Data {};
    static constexpr uint32_t kType = ZAV_DTYPE_HASH;
};

constexpr Method kMethods[] = {{"init", init<Hash>, kLifecycle}, {"fini", fini<Hash>, kLifecycle}};

}  // namespace

zavkl_error_t* zav_hashc_engine_init(apr_pool_t*) {
    constexpr const char* kContext = "Cannot initialize Hash class.";
    ZAV_TRY(register_type(Hash::kType, "hash"), kContext);
    return define_class(&ZavHashClass, "Hash", ZavObjectClass, kMethods).wrap(kContext);
}

zavkl_error_t* hashc_init_func(zavkl_obj_t* self, zav_ast_t*, zav_ast_t**, void*, zav_parser_t*,
                               apr_pool_t*) {
    return attach<Hash>(as_object(self)).error();
}
