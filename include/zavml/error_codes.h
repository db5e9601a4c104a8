/* The codes of the numerics library. Its errors always carry a message; a lack of memory has the code
 * ZAVKL_EC_MEM_ALLOC. */
#ifndef ZAVML_ERROR_CODES_H
#define ZAVML_ERROR_CODES_H

#include <zavkl/api.h>

ZAVKL_BEGIN_API

enum {
    ZAVML_EC_ARGUMENT = 121001,
    ZAVML_EC_OVERFLOW = 121002,
    ZAVML_EC_WRONG_RESULT = 121003 /* a benchmark's check of its own work failed */
};

ZAVKL_END_API

#endif
