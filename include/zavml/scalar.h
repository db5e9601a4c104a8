/* Single numbers: overflow tests, integer powers, tolerant comparison and the machine constants. */
#ifndef ZAVML_SCALAR_H
#define ZAVML_SCALAR_H

#include <stdint.h>
#include <zavkl/api.h>

ZAVKL_BEGIN_API

/* Non-zero when the operation can be done in 64 bits. A divisor of 0 gives 0. */
int zavml_test_int64add(int64_t a, int64_t b);
int zavml_test_int64sub(int64_t a, int64_t b);
int zavml_test_int64mult(int64_t a, int64_t b);
int zavml_test_int64div(int64_t a, int64_t b);
int zavml_test_int64rem(int64_t a, int64_t b);
int zavml_test_int64umin(int64_t a);

/* The power, or -1 when it does not fit or an argument is negative. 0 to the power 0 is 1. */
int64_t zavml_i64pow(int64_t base, int64_t exponent);

/* 0 when a == b, or when both are finite and |a - b| <= eps x max(|a|, |b|). Otherwise -1 when a < b, else
 * 1; so NaN equals nothing. */
int zavml_cmp_double(double a, double b, double eps);

extern const int32_t ZavmlDblIbeta;  /* the radix */
extern const int32_t ZavmlDblIt;     /* the digits of the mantissa, in that radix */
extern const int32_t ZavmlDblIrnd;   /* 2: rounds to nearest, 0: does not; 3 more when underflow is gradual */
extern const int32_t ZavmlDblMachep; /* the exponent of ZavmlDblEps */
extern const int32_t ZavmlDblNegep;  /* the exponent of ZavmlDblEpsneg */
extern const int32_t ZavmlDblIexp;   /* the bits of the exponent */
extern const int32_t ZavmlDblMinexp; /* the exponent of ZavmlDblXmin */
extern const int32_t ZavmlDblMaxexp; /* the least exponent that overflows */
extern const double ZavmlDblEps;     /* the gap between 1 and the next number above */
extern const double ZavmlDblEpsneg;  /* the gap between 1 and the next number below */
extern const double ZavmlDblXmin;    /* the least positive normal number */
extern const double ZavmlDblXmax;    /* the greatest finite number */
extern const float ZavmlFltEps;
extern const float ZavmlFltXmin;

ZAVKL_END_API

#endif
