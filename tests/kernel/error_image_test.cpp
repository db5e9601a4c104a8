/*
 * Turns error chains into byte images and back, comparing the printed text of both ends. The
 * damage test cuts the image at each length and changes each byte in turn. The last test rebuilds
 * by hand the bytes that the checksum covers.
 */
#include <zavkl/util.h>

#include "tests/support/support.hpp"

namespace zav::test {
namespace {

using Bytes = std::vector<char>;

// Clears the chain.
Bytes image_of(zavkl_error_t* chain) {
    void* image = nullptr;
    size_t length = 0;
    zavkl_error_serialize(chain, &image, &length);
    zavkl_error_clear(chain);
    const Malloced<char> owner(static_cast<char*>(image));
    // Pointers do not convert to char, so the braces pick the range constructor. The copy is
    // complete before owner is destroyed.
    return {owner.get(), owner.get() + length};
}

zavkl_error_t* chain_of(const Bytes& image) {
    zavkl_error_t* chain = nullptr;
    zavkl_error_deserialize(&chain, image.data(), image.size());
    return chain;
}

Error sample_chain() {
    return Error(zavkl_error_create_i(1, 7, 42, "unit.c", "f", fail(120036), "")).wrap("Cannot go on.");
}

TEST(ErrorImage, CarriesEveryLink) {
    EXPECT_EQ(printed(chain_of(image_of(sample_chain()))), printed(sample_chain()));
    EXPECT_EQ(chain_of(image_of(nullptr)), nullptr);
}

TEST(ErrorImage, SurvivesDamage) {
    const Bytes image = image_of(sample_chain());
    for (size_t at = 0; at < image.size(); ++at) {
        Bytes cut(image.begin(), image.begin() + at);
        EXPECT_EQ(chain_of(cut), nullptr);
        // Index 4 exists only in cuts of at least five bytes.
        if (at > 4) cut[4] = static_cast<char>(at);  // the stated length no longer gives it away
        EXPECT_EQ(chain_of(cut), nullptr);

        // A changed code or letter still makes a chain; nothing may crash or read beyond the image.
        for (const int flipped : {0x01, 0x02, 0x80, 0xFF}) {
            Bytes damaged = image;
            damaged[at] ^= flipped;
            zavkl_error_clear(chain_of(damaged));
        }
    }
}

TEST(ErrorImage, ChecksumCoversNumbersThenTexts) {
    // Type, code and line as little-endian 32-bit numbers, then message, file and function without
    // separators: 12 + 11 = 23 bytes, leaving out the literal's own terminator.
    constexpr char kContent[] = "\1\0\0\0\2\0\0\0\3\0\0\0textunit.cf";
    zavkl_error_t* chain = zavkl_error_create_i(1, 2, 3, "unit.c", "f", nullptr, "text");
    EXPECT_EQ(zavkl_error_crc16(chain), zavkl_util_crc16(0, kContent, sizeof kContent - 1));
    zavkl_error_clear(chain);
}

}  // namespace
}  // namespace zav::test
