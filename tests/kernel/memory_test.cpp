/*
 * Exercises the checked allocators, the bounds-checked arrays and the bit arrays through their
 * results and error codes. Allocators hand back memory through an out parameter, which a refused
 * request must leave null. The bit array tests resize and combine arrays and then count bits, to
 * show that none beyond the length leaks in.
 */
#include <zavkl/bitarr.h>
#include <zavkl/mem.h>

#include "tests/support/support.hpp"

namespace zav::test {
namespace {

using testing::HasSubstr;
using Bits = Owned<zavkl_bitarr_t, zavkl_bitarr_free>;

TEST(Memory, RefusesEmptyAndOverflowingSizes) {
    void* block = nullptr;
    void** matrix = nullptr;
    zavkl_mem_array_t* array = nullptr;
    EXPECT_EQ(code_of(zavkl_mem_malloc(0, &block)), 120014);
    EXPECT_EQ(code_of(zavkl_mem_calloc(0, 8, &block)), 120010);
    EXPECT_EQ(code_of(zavkl_mem_calloc(8, 0, &block)), 120011);
    // (2^61 + 1) * 8 is 2^64 + 8, which would wrap to a block of 8 bytes.
    EXPECT_EQ(code_of(zavkl_mem_calloc((size_t{1} << 61) + 1, 8, &block)), 120012);
    EXPECT_EQ(code_of(zavkl_mem_realloc(SIZE_MAX, &block)), 120013);
    // From INT32_MAX to INT32_MIN the element count wraps to 2 in 32 bits, so the range has to be
    // measured in a wider type.
    EXPECT_EQ(code_of(zavkl_mem_vector_alloc(&block, 1, INT32_MAX, INT32_MIN)), 120012);
    EXPECT_EQ(code_of(zavkl_mem_matrix_alloc(&matrix, 8, 0, -1, 0, 1)), 120014);
    EXPECT_EQ(code_of(zavkl_mem_matrix_alloc(&matrix, 8, 0, 1, 0, -1)), 120010);
    EXPECT_EQ(code_of(zavkl_mem_array_alloc(&array, SIZE_MAX, 2, 3, 0)), 120012);
    EXPECT_FALSE(block || matrix || array);
}

TEST(Memory, MatricesAreIndexedFromAnyBound) {
    void** matrix = nullptr;
    ASSERT_OK(zavkl_mem_matrix_alloc(&matrix, sizeof(int), -2, 1, 1, 4));
    for (int row = -2; row <= 1; ++row) {
        // The increment marks each cell, so two indexes that share a cell would read 1 instead of
        // 0.
        for (int column = 1; column <= 4; ++column) EXPECT_EQ(static_cast<int*>(matrix[row])[column]++, 0);
    }
    zavkl_mem_matrix_free(matrix, sizeof(int), -2, 1, 1);
}

TEST(Memory, ArraysCheckEachAccess) {
    zavkl_mem_array_t* array = nullptr;
    // The list of dimensions ends with 0, so this array is 2 by 3.
    ASSERT_OK(zavkl_mem_array_alloc(&array, 8, 2, 3, 0));
    const uint32_t last[] = {1, 2}, other[] = {0, 2}, outside[] = {2, 0};
    int64_t value = 42;
    // Every byte becomes 255, so an untouched 8-byte element reads as -1 below.
    ASSERT_OK(zavkl_mem_array_allset(array, 255, 8));
    ASSERT_OK(zavkl_mem_array_copytoel(array, &value, 8, 2, last));
    EXPECT_EQ(static_cast<int64_t**>(array->data)[1][2], 42);
    ASSERT_OK(zavkl_mem_array_copyfromel(array, &value, 8, 2, other));
    EXPECT_EQ(value, -1);
    EXPECT_THAT(printed(zavkl_mem_array_copytoel(array, &value, 8, 2, outside)),
                HasSubstr("dimension 1 is 2, requested position is 2"));
    EXPECT_THAT(printed(zavkl_mem_array_copytoel(array, &value, 8, 3, last)),
                HasSubstr("dimensions 2, found 3"));
    EXPECT_THAT(printed(zavkl_mem_array_allset(array, 0, 4)), HasSubstr("size 8, found 4"));
    zavkl_mem_array_free(array);
}

TEST(BitArrays, BitsBeyondTheLengthStayClear) {
    zavkl_bitarr_t* array = nullptr;
    // Capacity counts 64-bit words: 512 bits fit in 8 words, 513 need 16, and shrinking to 70
    // keeps the 16.
    for (const auto& [nbits, capacity] : {std::pair{0, 8}, {512, 8}, {513, 16}, {70, 16}}) {
        ASSERT_OK(zavkl_bitarr_resize(&array, nbits));
        EXPECT_EQ(array->capacity, capacity);
        zavkl_bitarr_set_all(array);
        EXPECT_EQ(zavkl_bitarr_num_bits_set(array), nbits);
    }
    const Bits owner(array);
    // Cutting 70 set bits to 10 must clear the rest, or they would come back as set when the
    // length grows to 5000.
    ASSERT_OK(zavkl_bitarr_resize(&array, 10));
    ASSERT_OK(zavkl_bitarr_resize(&array, 5000));
    EXPECT_EQ(zavkl_bitarr_num_bits_set(array), 10);
    zavkl_bitarr_toggle_all(array);
    EXPECT_EQ(zavkl_bitarr_num_bits_cleared(array), 10);
}

TEST(BitArrays, CombineOperandsOfDifferentLengths) {
    zavkl_bitarr_t *a = nullptr, *b = nullptr, *result = nullptr;
    ASSERT_OK(zavkl_bitarr_create(&a, 3));
    ASSERT_OK(zavkl_bitarr_create(&b, 130));
    a->words[0] = 0b101;
    b->words[0] = 0b100;
    b->words[2] = 0b10;
    ASSERT_OK(zavkl_bitarr_or(a, b, &result));
    const Bits owners[] = {Bits(a), Bits(b), Bits(result)};
    EXPECT_THAT(std::vector(result->words, result->words + 3), testing::ElementsAre(0b101, 0, 0b10));
    // The result of the OR is reused, so its bit 129 must go; 0b101 and 0b100 share just bit 2.
    ASSERT_OK(zavkl_bitarr_and(a, b, &result));
    EXPECT_EQ(zavkl_bitarr_num_bits_set(result), 1);
    char text[5];
    // The full length of 130 is returned, while the buffer takes four characters, bit 0 first, and
    // the terminator.
    EXPECT_EQ(zavkl_bitarr_tostr(result, text, sizeof text, 'x', 0), 130);
    EXPECT_STREQ(text, "00x0");
}

}  // namespace
}  // namespace zav::test
