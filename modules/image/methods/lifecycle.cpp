// How an object gets its image record and loses it. The record lives in the object's pool; its planes are
// freed by "fini", and by a kernel cleanup for an object that ends without one.
#include <zav/dsynch.h>
#include <zav/method.h>
#include <zav/object.h>

#include "modules/image/methods/methods.hpp"

namespace zav::img {
namespace {

void image_data_cleanup(zavkl_obj_t*, void* record) {
    auto* image = static_cast<Image*>(record);
    image_free_planes(image);
    *image = {};
}

Error bind(const Call& call, const char* variable, uint32_t kind, std::array<void*, 2> fields) {
    void* descriptor = fields.data();
    return zav_obj_var_dsynch_add(call.self, variable, &kind, &descriptor, nullptr, nullptr, 1, nullptr,
                                  call.parser, zavkl_obj_get_pool(call.self));
}

}  // namespace

Error image_init_internal(const Call& call) {
    auto* image = pool_new<Image>(zavkl_obj_get_pool(call.self));
    ZAV_TRY(zav_obj_add_data(call.self, image, ModtImage));
    ZAV_TRY(zavkl_obj_cleanup_register(call.self, image_data_cleanup, image));
    ZAV_TRY(bind(call, "mask", ZAV_DSYNCH_BITARRAY, {&image->mask}));
    return bind(call, "area", ZAV_DSYNCH_IVECTOR, {&image->area_count, &image->area});
}

// The cleanup stays, because a script that calls "fini" itself can give the image pixels again.
Error image_fini(const Call& call) {
    if (void* image = zav_obj_get_data(call.self, ModtImage)) image_data_cleanup(call.self, image);
    return {};
}

}  // namespace zav::img

zavkl_error_t* zavm_image_instance_create(zavkl_obj_t** out, uint32_t flags, zav_parser_t* parser,
                                          apr_pool_t* pool, apr_pool_t* temporary) {
    ZAV_TRY(zav_obj_create(out, 0, nullptr, flags, ImageClass, parser, pool));
    zav_ast_t* result = nullptr;
    return zav_obj_method_apply(*out, nullptr, "init", &result, parser, temporary);
}

zavkl_error_t* zavm_image_instance_create_imgcpy(zavkl_obj_t** out, const zavm_image_t* source,
                                                 uint32_t flags, zav_parser_t* parser, apr_pool_t* pool,
                                                 apr_pool_t* temporary) {
    ZAV_TRY(zavm_image_instance_create(out, flags, parser, pool, temporary));
    return zavm_image_copy(source, ZAV_TRY(zav::img::image_of(*out)), true);
}
