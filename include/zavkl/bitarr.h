/* Growable arrays of bits, on the heap.
 *
 * Bit i is bit i % 64 of word i / 64. Callers may read and write the words, and must keep every bit from
 * nbits upwards 0. */
#ifndef ZAVKL_BITARR_H
#define ZAVKL_BITARR_H

#include <stdio.h>
#include <zavkl/error.h>

ZAVKL_BEGIN_API

enum { ZAVKL_BITARR_WORD_BITS = 64 };

typedef struct zavkl_bitarr_t {
    uint64_t* words;
    uint64_t nbits;
    uint64_t nwords;   /* in use */
    uint64_t capacity; /* in words; a power of two, at least 8, that never shrinks */
} zavkl_bitarr_t;

/* All bits are 0. *array is the caller's to free, and NULL after a failure. */
zavkl_error_t* zavkl_bitarr_create(zavkl_bitarr_t** array, uint64_t nbits);

/* Creates the array when *array is NULL. New bits are 0. A failure changes nothing. */
zavkl_error_t* zavkl_bitarr_resize(zavkl_bitarr_t** array, uint64_t nbits);

/* The clone of an array without bits is NULL. */
zavkl_error_t* zavkl_bitarr_clone(const zavkl_bitarr_t* source, zavkl_bitarr_t** clone);

/* NULL is allowed. */
void zavkl_bitarr_free(zavkl_bitarr_t* array);

void zavkl_bitarr_set_all(zavkl_bitarr_t* array);
void zavkl_bitarr_clear_all(zavkl_bitarr_t* array);
void zavkl_bitarr_toggle_all(zavkl_bitarr_t* array);

/* 0 for NULL. */
uint64_t zavkl_bitarr_num_bits_set(const zavkl_bitarr_t* array);
uint64_t zavkl_bitarr_num_bits_cleared(const zavkl_bitarr_t* array);

/* *result, which is neither operand, is created or resized to the length of the longer one. */
zavkl_error_t* zavkl_bitarr_or(const zavkl_bitarr_t* a, const zavkl_bitarr_t* b, zavkl_bitarr_t** result);
zavkl_error_t* zavkl_bitarr_and(const zavkl_bitarr_t* a, const zavkl_bitarr_t* b, zavkl_bitarr_t** result);

/* One character a bit, bit 0 first, cut as by zavkl_str_strlcpy; returns nbits. A NUL for `one` or `zero`
 * stands for '1' or '0'. */
uint64_t zavkl_bitarr_tostr(const zavkl_bitarr_t* array, char* buffer, size_t size, char one, char zero);
void zavkl_bitarr_print(const zavkl_bitarr_t* array, FILE* stream);

ZAVKL_END_API

#endif
