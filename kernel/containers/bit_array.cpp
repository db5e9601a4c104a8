// Bit arrays. Every bit beyond an array's length is 0, so whole words can be counted and combined.

#include <zavkl/bitarr.h>
#include <zavkl/util.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <span>

#include "kernel/system/memory.hpp"

using namespace zav;

namespace {

constexpr uint64_t kWordBits = ZAVKL_BITARR_WORD_BITS;
constexpr uint64_t kLeastCapacity = 8;

uint64_t words_for(uint64_t nbits) {
    return nbits / kWordBits + (nbits % kWordBits != 0);
}

// At most 2^59, so the size in bytes cannot overflow.
uint64_t capacity_for(uint64_t nwords) {
    return std::max(kLeastCapacity, std::bit_ceil(nwords + 1));
}

std::span<uint64_t> words_of(const zavkl_bitarr_t* array) {
    return {array->words, array->nwords};
}

uint64_t word_at(const zavkl_bitarr_t* array, uint64_t index) {
    return index < array->nwords ? array->words[index] : 0;
}

bool bit_at(const zavkl_bitarr_t* array, uint64_t index) {
    return array->words[index / kWordBits] >> (index % kWordBits) & 1;
}

void clear_excess_bits(zavkl_bitarr_t* array) {
    if (const uint64_t used = array->nbits % kWordBits) words_of(array).back() &= (uint64_t{1} << used) - 1;
}

Result<zavkl_bitarr_t*> create(uint64_t nbits) {
    const uint64_t nwords = words_for(nbits);
    const uint64_t capacity = capacity_for(nwords);
    auto array = ZAV_TRY(allocate<zavkl_bitarr_t>());
    auto words = ZAV_TRY(allocate<uint64_t>(capacity));
    *array = {words.release(), nbits, nwords, capacity};
    return array.release();
}

Error reserve(zavkl_bitarr_t* array, uint64_t nwords) {
    if (nwords <= array->capacity) return {};
    const uint64_t capacity = capacity_for(nwords);
    void* words = array->words;
    ZAV_TRY(zavkl_mem_realloc(capacity * sizeof(uint64_t), &words));
    array->words = static_cast<uint64_t*>(words);
    std::fill(array->words + array->capacity, array->words + capacity, 0);
    array->capacity = capacity;
    return {};
}

Error resize(zavkl_bitarr_t* array, uint64_t nbits) {
    const uint64_t nwords = words_for(nbits);
    ZAV_TRY(reserve(array, nwords));
    if (nwords < array->nwords) std::ranges::fill(words_of(array).subspan(nwords), 0);
    array->nbits = nbits;
    array->nwords = nwords;
    clear_excess_bits(array);
    return {};
}

template <typename Operation>
Error combine(const zavkl_bitarr_t* a, const zavkl_bitarr_t* b, zavkl_bitarr_t** result,
              Operation operation) {
    const uint64_t nbits = std::max(a->nbits, b->nbits);
    ZAV_TRY(*result ? zavkl_bitarr_resize(result, nbits) : zavkl_bitarr_create(result, nbits));
    const auto words = words_of(*result);
    for (uint64_t i = 0; i < words.size(); ++i) words[i] = operation(word_at(a, i), word_at(b, i));
    return {};
}

}  // namespace

zavkl_error_t* zavkl_bitarr_create(zavkl_bitarr_t** array, uint64_t nbits) {
    *array = nullptr;
    return create(nbits).wrap("Cannot create bit array.").store(array);
}

zavkl_error_t* zavkl_bitarr_resize(zavkl_bitarr_t** array, uint64_t nbits) {
    const Error error = *array ? resize(*array, nbits) : Error(zavkl_bitarr_create(array, nbits));
    return error.wrap("Cannot resize bit array.");
}

zavkl_error_t* zavkl_bitarr_clone(const zavkl_bitarr_t* source, zavkl_bitarr_t** clone) {
    *clone = nullptr;
    if (source->nbits == 0) return nullptr;
    ZAV_TRY(zavkl_bitarr_create(clone, source->nbits));
    std::ranges::copy(words_of(source), (*clone)->words);
    return nullptr;
}

void zavkl_bitarr_free(zavkl_bitarr_t* array) {
    if (array) zavkl_mem_free(array->words);
    zavkl_mem_free(array);
}

void zavkl_bitarr_set_all(zavkl_bitarr_t* array) {
    std::ranges::fill(words_of(array), UINT64_MAX);
    clear_excess_bits(array);
}

void zavkl_bitarr_clear_all(zavkl_bitarr_t* array) {
    std::ranges::fill(words_of(array), 0);
}

void zavkl_bitarr_toggle_all(zavkl_bitarr_t* array) {
    for (uint64_t& word : words_of(array)) word = ~word;
    clear_excess_bits(array);
}

uint64_t zavkl_bitarr_num_bits_set(const zavkl_bitarr_t* array) {
    if (!array) return 0;
    uint64_t count = 0;
    for (const uint64_t word : words_of(array)) {
        if (word) count += zavkl_util_nsb64(word);
    }
    return count;
}

uint64_t zavkl_bitarr_num_bits_cleared(const zavkl_bitarr_t* array) {
    return array ? array->nbits - zavkl_bitarr_num_bits_set(array) : 0;
}

zavkl_error_t* zavkl_bitarr_or(const zavkl_bitarr_t* a, const zavkl_bitarr_t* b, zavkl_bitarr_t** result) {
    return combine(a, b, result, std::bit_or{});
}

zavkl_error_t* zavkl_bitarr_and(const zavkl_bitarr_t* a, const zavkl_bitarr_t* b, zavkl_bitarr_t** result) {
    return combine(a, b, result, std::bit_and{});
}

uint64_t zavkl_bitarr_tostr(const zavkl_bitarr_t* array, char* buffer, size_t size, char one, char zero) {
    if (size == 0) return array->nbits;
    const char digits[] = {zero ? zero : '0', one ? one : '1'};
    const uint64_t length = std::min<uint64_t>(array->nbits, size - 1);
    for (uint64_t i = 0; i < length; ++i) buffer[i] = digits[bit_at(array, i)];
    buffer[length] = '\0';
    return array->nbits;
}

void zavkl_bitarr_print(const zavkl_bitarr_t* array, FILE* stream) {
    for (uint64_t i = 0; i < array->nbits; ++i) std::fputc(bit_at(array, i) ? '1' : '0', stream);
}
