/* The plug-in, which exports its descriptor as `image` and adds its methods to the class ::Media::Image.
 *
 * The class must exist when the module starts. Its "init" gives each object the variables "mask" and "area"
 * and then calls image_init_internal; the script library "image" defines such a class. While the module is
 * stopped the methods raise, and images can only die. */
#ifndef ZAVM_IMAGE_MODULE_H
#define ZAVM_IMAGE_MODULE_H

#include <zav/types.h>
#include <zavm/image.h>

ZAVKL_BEGIN_API

extern uint32_t ModtImage;      /* the data type under which an object keeps its zavm_image_t */
extern zavkl_obj_t* ImageClass; /* NULL once the class has been destroyed */

/* The method data that tells a plain name from the one that ends in "!". */
enum { ZAVM_CONV_NEW = 1, ZAVM_CONV_INPLACE = 2 };

zavkl_error_t* image_engine_init(zav_parser_t* parser, apr_pool_t* temporary);
zavkl_error_t* image_engine_shutdown(void);

/* A new object of ImageClass whose "init" has run. The second gives it a copy of the source's pixels. */
zavkl_error_t* zavm_image_instance_create(zavkl_obj_t** out, uint32_t flags, zav_parser_t* parser,
                                          apr_pool_t* pool, apr_pool_t* temporary);
zavkl_error_t* zavm_image_instance_create_imgcpy(zavkl_obj_t** out, const zavm_image_t* source,
                                                 uint32_t flags, zav_parser_t* parser, apr_pool_t* pool,
                                                 apr_pool_t* temporary);

int zavm_image_version_major(void);
int zavm_image_version_minor(void);
int zavm_image_version_patch(void);
const char* zavm_image_version_string(void);

ZAVKL_END_API

#endif
