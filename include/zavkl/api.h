/* What every public header of Zav is bracketed with. */
#ifndef ZAVKL_API_H
#define ZAVKL_API_H

/* Declarations between these two have C linkage and are exported; nothing else is. */
#ifdef __cplusplus
#define ZAVKL_BEGIN_API _Pragma("GCC visibility push(default)") extern "C" {
#define ZAVKL_END_API \
    }                 \
    _Pragma("GCC visibility pop")
#else
#define ZAVKL_BEGIN_API _Pragma("GCC visibility push(default)")
#define ZAVKL_END_API _Pragma("GCC visibility pop")
#endif

/* Lets the compiler check a printf-style function's arguments against its format. */
#define ZAVKL_PRINTF(format_index, first_argument) \
    __attribute__((format(printf, format_index, first_argument)))

#endif
