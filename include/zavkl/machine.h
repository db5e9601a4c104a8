/* The machine and its operating system. Nothing here fails, and any thread may ask. */
#ifndef ZAVKL_MACHINE_H
#define ZAVKL_MACHINE_H

#include <stdint.h>
#include <zavkl/api.h>

ZAVKL_BEGIN_API

/* The bits of a family. The last three refine ZAVKL_OS_UNIX. */
enum {
    ZAVKL_OS_OS2 = 1,
    ZAVKL_OS_WINDOWS = 2,
    ZAVKL_OS_UNIX = 4,
    ZAVKL_OS_LINUX = 8,
    ZAVKL_OS_DARWIN = 16,
    ZAVKL_OS_BSD = 32
};

/* The family of the operating system that the library was built for. */
uint32_t zavkl_mach_os(void);

/* The logical processors that the process may use; 0 when the system does not tell. */
int32_t zavkl_mach_os_cpu_num(void);

/* Zeroes the buffer, writes as much of the system's name as fits before a NUL, and returns the buffer. For
 * example "Debian GNU/Linux 12 (bookworm), 64-bit (Linux 6.1.0-18-amd64)". */
char* zavkl_mach_os_name(char* buffer, int32_t size);

/* The installed memory in MiB. */
double zavkl_mach_physmem(void);

uint32_t zavkl_getpid(void);

ZAVKL_END_API

#endif
