/* SHA-1 digests (FIPS 180-1), at once or piece by piece. Nothing here fails. */
#ifndef ZAVKL_SHA1_H
#define ZAVKL_SHA1_H

#include <stdint.h>
#include <zavkl/api.h>

ZAVKL_BEGIN_API

enum { ZAVKL_SHA1_DIGEST_SIZE = 20, ZAVKL_SHA1_BLOCK_SIZE = 64 };

typedef struct zavkl_sha1_ctx_t {
    uint32_t state[5];
    uint32_t count[2];                     /* bits so far, low word first */
    uint8_t buffer[ZAVKL_SHA1_BLOCK_SIZE]; /* the incomplete block */
} zavkl_sha1_ctx_t;

void zavkl_sha1_init(zavkl_sha1_ctx_t* context);
void zavkl_sha1_update(const void* data, uint32_t length, zavkl_sha1_ctx_t* context);

/* Leaves the context zeroed. */
void zavkl_sha1_final(uint8_t digest[ZAVKL_SHA1_DIGEST_SIZE], zavkl_sha1_ctx_t* context);

/* The three steps in one. A zero byte follows the digest. */
void zavkl_sha1(uint8_t digest[ZAVKL_SHA1_DIGEST_SIZE + 1], const void* data, uint32_t length);

/* The standard's compression function. */
void zavkl_sha1_transform(uint32_t state[5], const uint8_t block[ZAVKL_SHA1_BLOCK_SIZE]);

ZAVKL_END_API

#endif
