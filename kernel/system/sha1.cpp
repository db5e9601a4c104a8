// SHA-1. The constants and the one-letter names are those of FIPS 180-1.
#include <zavkl/sha1.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>

namespace {

constexpr size_t kBlockSize = ZAVKL_SHA1_BLOCK_SIZE;
constexpr size_t kBlockWords = kBlockSize / sizeof(uint32_t);
constexpr size_t kSteps = 80;

uint32_t load_big_endian(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
}

template <typename Word>
void store_big_endian(Word word, uint8_t* bytes) {
    for (size_t i = sizeof word; i-- > 0; word >>= CHAR_BIT) bytes[i] = static_cast<uint8_t>(word);
}

// The round's logical function plus its constant.
uint32_t mix(size_t t, uint32_t b, uint32_t c, uint32_t d) {
    if (t < 20) return ((b & c) | (~b & d)) + 0x5A827999;
    if (t < 40) return (b ^ c ^ d) + 0x6ED9EBA1;
    if (t < 60) return ((b & c) | (b & d) | (c & d)) + 0x8F1BBCDC;
    return (b ^ c ^ d) + 0xCA62C1D6;
}

uint64_t bit_count(const zavkl_sha1_ctx_t& context) {
    return uint64_t{context.count[1]} << 32 | context.count[0];
}

size_t buffered(const zavkl_sha1_ctx_t& context) {
    return context.count[0] / CHAR_BIT % kBlockSize;
}

}  // namespace

void zavkl_sha1_transform(uint32_t state[5], const uint8_t block[ZAVKL_SHA1_BLOCK_SIZE]) {
    uint32_t w[kSteps];
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (size_t t = 0; t < kSteps; ++t) {
        w[t] = t < kBlockWords ? load_big_endian(block + t * sizeof(uint32_t))
                               : std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
        const uint32_t next = std::rotl(a, 5) + mix(t, b, c, d) + e + w[t];
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = next;
    }
    for (const uint32_t word : {a, b, c, d, e}) *state++ += word;
}

void zavkl_sha1_init(zavkl_sha1_ctx_t* context) {
    *context = {.state = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0}};
}

void zavkl_sha1_update(const void* data, uint32_t length, zavkl_sha1_ctx_t* context) {
    size_t used = buffered(*context);
    const uint64_t bits = bit_count(*context) + uint64_t{length} * CHAR_BIT;
    context->count[0] = static_cast<uint32_t>(bits);
    context->count[1] = static_cast<uint32_t>(bits >> 32);

    for (const auto* next = static_cast<const uint8_t*>(data); length > 0; used = 0) {
        const size_t taken = std::min<size_t>(length, kBlockSize - used);
        std::copy_n(next, taken, context->buffer + used);
        if (used + taken == kBlockSize) zavkl_sha1_transform(context->state, context->buffer);
        next += taken;
        length -= taken;
    }
}

void zavkl_sha1_final(uint8_t digest[ZAVKL_SHA1_DIGEST_SIZE], zavkl_sha1_ctx_t* context) {
    static constexpr uint8_t kPadding[kBlockSize] = {0x80};
    uint8_t length[sizeof(uint64_t)];
    store_big_endian(bit_count(*context), length);
    zavkl_sha1_update(kPadding, kBlockSize - (buffered(*context) + sizeof length) % kBlockSize, context);
    zavkl_sha1_update(length, sizeof length, context);

    for (const uint32_t word : context->state) {
        store_big_endian(word, digest);
        digest += sizeof word;
    }
    *context = {};
}

void zavkl_sha1(uint8_t digest[ZAVKL_SHA1_DIGEST_SIZE + 1], const void* data, uint32_t length) {
    zavkl_sha1_ctx_t context;
    zavkl_sha1_init(&context);
    zavkl_sha1_update(data, length, &context);
    zavkl_sha1_final(digest, &context);
    digest[ZAVKL_SHA1_DIGEST_SIZE] = 0;
}
