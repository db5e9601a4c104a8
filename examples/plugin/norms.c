/* The least that a plug-in needs: the package Norms with one function, Norms::taxicab(vector).
 *
 *     cc -shared -fPIC norms.c -o norms.so $(pkg-config --cflags --libs zav)
 *     zav --modules . norms.zav
 */
#include <math.h>
#include <zav/arguments.h>
#include <zav/class.h>
#include <zav/datatype.h>
#include <zav/float.h>
#include <zav/fvector.h>
#include <zav/module.h>
#include <zav/object.h>

/* The sum of the magnitudes of an FVector's elements. */
static zavkl_error_t* taxicab(zavkl_obj_t* self, zav_ast_t* arguments, zav_ast_t** result, void* data,
                              zav_parser_t* parser, apr_pool_t* pool) {
    (void)self, (void)data;
    static const zav_argdef_t wanted = {.types = {ZAV_DTYPE_VECTOR}, .flags = ZAV_ARG_REQUIRED};
    zav_argdef_t given;
    zavkl_error_t* error = zav_arg_get_defined(arguments, 1, &wanted, &given);
    if (error) return error;

    size_t size = 0;
    double* elements = NULL;
    error = zav_fvc_get_data_ptr(given.object, &size, &elements);
    if (error) return error;

    double sum = 0;
    for (size_t i = 0; i < size; ++i) sum += fabs(elements[i]);

    zavkl_obj_t* answer = NULL;
    error = zav_floatc_instance_create(&answer, sum, 0, parser, ZavObjectsPool, pool);
    if (error) return error;
    *result = zav_ast_newast(AST_TYPE_OBJECT, answer, NULL, NULL, pool);
    return NULL;
}

static zavkl_error_t* start(zav_moddesc_t* self, zav_parser_t* parser, apr_pool_t* pool) {
    (void)self;
    /* The package outlives unloadmod, so a second load finds it in place. */
    if (zav_obj_get_variable(ZavMainObject, "Norms")) return NULL;

    zavkl_obj_t* package = NULL;
    zavkl_error_t* error = zav_pkg_define(&package, "Norms", NULL, parser, ZavObjectsPool, pool);
    if (error) return error;
    return zav_obj_add_cfunc_i(package, "taxicab", taxicab, __LINE__, __FILE__, NULL, 0, 0, NULL, parser,
                               ZavObjectsPool, pool);
}

/* The loader looks the descriptor up under the module's name. */
ZAVKL_BEGIN_API
extern zav_moddesc_t norms;
ZAVKL_END_API

zav_moddesc_t norms = {
    .version_major = ZAV_MODULE_INTERFACE_MAJOR,
    .version_minor = ZAV_MODULE_INTERFACE_MINOR,
    .signature = ZAV_MODULE_SIGNATURE,
    .init = start,
};
