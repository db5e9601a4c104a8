# The libraries Zav calls. packages.txt names the Debian packages that provide them.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(BISON 3.8 REQUIRED)
find_package(FLEX REQUIRED)
find_package(Python3 3.10 REQUIRED COMPONENTS Interpreter)
find_package(MPI REQUIRED COMPONENTS C)

pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(APR REQUIRED IMPORTED_TARGET apr-1)
pkg_check_modules(CPUID REQUIRED IMPORTED_TARGET libcpuid)
pkg_check_modules(GMP REQUIRED IMPORTED_TARGET gmp)
pkg_check_modules(HWLOC REQUIRED IMPORTED_TARGET hwloc)
pkg_check_modules(MPFR REQUIRED IMPORTED_TARGET mpfr)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(TPL REQUIRED IMPORTED_TARGET libtpl)
pkg_check_modules(XMP REQUIRED IMPORTED_TARGET libxmp)
