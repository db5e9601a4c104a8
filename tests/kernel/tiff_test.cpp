// The kernel's TIFF files: against libtiff in both directions, and damaged by hand.

#include <tiffio.h>
#include <zavkl/image.h>

#include <cmath>
#include <numeric>

#include "tests/support/support.hpp"

namespace zav::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Tiff = Owned<TIFF, TIFFClose>;

// The image starts out zeroed and the destructor frees it whatever the test did with it, so a test
// may stop at a failed assertion without any clean-up of its own.
class KernelTiff : public testing::Test {
protected:
    ~KernelTiff() override { zavkl_img_free(&image); }

    // Five columns and three rows in two strips, with the pixels 1000, 1001 and so on.
    void write_with_libtiff(const char* mode, int compression = COMPRESSION_NONE) {
        // The mode also picks the byte order: libtiff takes "wl" for little-endian and "wb" for
        // big-endian. The file is complete only when its owner closes it at the end of this
        // function.
        const Tiff file(TIFFOpen(path.c_str(), mode));
        const std::pair<int, int> fields[] = {
            {TIFFTAG_IMAGEWIDTH, 5},      {TIFFTAG_IMAGELENGTH, 3},           {TIFFTAG_BITSPERSAMPLE, 16},
            {TIFFTAG_SAMPLESPERPIXEL, 1}, {TIFFTAG_ROWSPERSTRIP, 2},          {TIFFTAG_PHOTOMETRIC, 1},
            {TIFFTAG_RESOLUTIONUNIT, 3},  {TIFFTAG_COMPRESSION, compression},
        };
        for (const auto& [tag, value] : fields) TIFFSetField(file.get(), tag, value);
        // These two tags take a double through the variable arguments, and the next one a string,
        // so they cannot join the integers in the table. With unit 3, the centimetre, they mean 10
        // and 5 pixels per millimetre.
        TIFFSetField(file.get(), TIFFTAG_XRESOLUTION, 100.0);
        TIFFSetField(file.get(), TIFFTAG_YRESOLUTION, 50.0);
        TIFFSetField(file.get(), TIFFTAG_SOFTWARE, "abc");
        for (int y = 0; y < 3; ++y) {
            uint16_t row[5];
            std::iota(row, row + 5, 1000 + 5 * y);
            // A failed assertion leaves only this helper, and the calling test goes on.
            ASSERT_EQ(TIFFWriteScanline(file.get(), row, y, 0), 1);
        }
    }

    // Reads the first strip alone, so the image has to fit in one. A file that cannot be opened
    // gives an empty vector, which then fails the caller's comparison.
    template <typename Sample>
    std::vector<Sample> read_with_libtiff() {
        const Tiff file(TIFFOpen(path.c_str(), "r"));
        if (!file) return {};
        std::vector<Sample> pixels(TIFFStripSize(file.get()) / sizeof(Sample));
        EXPECT_GT(TIFFReadEncodedStrip(file.get(), 0, pixels.data(), -1), 0);
        return pixels;
    }

    zavkl_error_t* write_bytes(const char* to) {
        uint8_t top[] = {1, 2, 3}, bottom[] = {4, 5, 255};
        uint8_t* rows[] = {top, bottom};
        // Borrows the rows on the stack, which is enough because the writer is done with them when
        // it returns. Members not named here are zero.
        const zavkl_img_t bytes = {
            .data8 = rows, .height = 2, .width = 3, .samples_per_pixel = 1, .bits_per_sample = {8}};
        return zavkl_img_write_tiff(to, &bytes);
    }

    ScratchDirectory directory;
    // Must stay below the directory, since members are initialised in the order of their
    // declaration.
    std::string path = directory.path("image.tif");
    zavkl_img_t image{};
};

TEST_F(KernelTiff, ReadsWhatLibtiffWrites) {
    write_with_libtiff("wl");
    ASSERT_OK(zavkl_img_read(path.c_str(), &image));
    ASSERT_EQ(std::tuple(image.width, image.height, image.n_strip_offsets), std::tuple(5, 3u, 2));
    // Pixel 7, for example, is row 1, column 2 and holds 1007. From pixel 10 on they come from the
    // second strip.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(image.data16[i / 5][i % 5], 1000 + i);
    EXPECT_STREQ(image.software, "abc");
    double x = 0, y = 0;
    EXPECT_OK(zavkl_img_get_resmm(&image, &x, &y));
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, 5);
}

TEST_F(KernelTiff, RefusesWhatItCannotDecode) {
    write_with_libtiff("wb");
    EXPECT_THAT(printed(zavkl_img_read_tiff(path.c_str(), &image)),
                HasSubstr("Motorola TIFF is not supported."));
    // The general reader gives the same file a different error: it does not take it for an image
    // type it knows.
    EXPECT_EQ(code_of(zavkl_img_read(path.c_str(), &image)), ZAVKL_EC_IMAGE_TYPE);
    write_with_libtiff("wl", COMPRESSION_LZW);
    EXPECT_EQ(code_of(zavkl_img_read(path.c_str(), &image)), ZAVKL_EC_IMAGE_STRUCTURE);
    // The tags of the compressed file can still be read; only a full read is refused.
    EXPECT_OK(zavkl_img_read_tiff_info(path.c_str(), &image));
}

TEST_F(KernelTiff, LibtiffReadsWhatItWrites) {
    ASSERT_OK(write_bytes(path.c_str()));
    // A header of 8 bytes, a directory of 2 + 10 * 12 + 4 = 126 bytes, and 18 bytes for the pixels
    // and the values too long for an entry. The offsets in ChecksDamagedFiles depend on this
    // layout.
    EXPECT_EQ(directory.read("image.tif").size(), 152u);
    EXPECT_THAT(read_with_libtiff<uint8_t>(), ElementsAre(1, 2, 3, 4, 5, 255));

    // The smallest element becomes 0 and the largest 65535, and fractions are cut off: 1 in the
    // range 0 to 2 gives 32767.5, hence 32767. NaN becomes 0 without disturbing the range, equal
    // elements all become 0, and the last range, 2^1024, is more than a double can hold.
    const std::pair<std::vector<double>, std::vector<uint16_t>> cases[] = {
        {{0, 1, 2, 3}, {0, 21845, 43690, 65535}},
        {{0, 1, NAN, 2}, {0, 32767, 0, 65535}},
        {{7, 7, 7, 7}, {0, 0, 0, 0}},
        {{-0x1p1023, 0, 0, 0x1p1023}, {0, 32767, 32767, 65535}},
    };
    // Takes a copy of each case, because the rows need pointers to elements that are not const.
    for (auto [elements, pixels] : cases) {
        double* rows[] = {&elements[0], &elements[2]};
        ASSERT_OK(zavkl_img_darr_to_tiff(path.c_str(), rows, 2, 2));
        EXPECT_EQ(read_with_libtiff<uint16_t>(), pixels);
    }
}

TEST_F(KernelTiff, ReportsFailedWritesAndSparesTheFileOnARefusal) {
    // This device can be opened, but every write to it fails for lack of space.
    EXPECT_EQ(code_of(write_bytes("/dev/full")), ZAVKL_EC_IO_WRITE);
    directory.write("image.tif", "precious");
    // A matrix without rows has to be refused before the file is opened for writing, or the old
    // contents would be gone.
    EXPECT_THAT(printed(zavkl_img_darr_to_tiff(path.c_str(), nullptr, 0, 2)),
                HasSubstr("Cannot allocate matrix."));
    EXPECT_EQ(directory.read("image.tif"), "precious");
}

TEST_F(KernelTiff, ChecksDamagedFiles) {
    // Entry n starts at byte 10 + 12 n, and has its count 4 and its value 8 bytes further on.
    const struct {
        const char* damage;
        size_t offset;
        // Overwrites four bytes in the machine's order, taken to be little-endian like the file.
        // 0x40102 at byte 34 becomes 02 01 04 00, which turns entry 2 into tag 258, BitsPerSample,
        // with type 4, LONG.
        uint32_t word;
        // Here -1 means that the file must still be read, while 0 is the code of an error like the
        // others.
        int32_t code;
    } cases[] = {
        {"no directory", 4, 0, 0},
        {"a loop", 130, 8, ZAVKL_EC_IMAGE_STRUCTURE},
        {"too many rows", 30, INT32_MAX, ZAVKL_EC_IMAGE_INCOMPLETE},
        {"too few rows", 30, 1, ZAVKL_EC_IMAGE_STRUCTURE},
        {"a LONG depth", 34, 0x40102, ZAVKL_EC_TIFF_TAG},
        {"padding behind a SHORT", 42, 0xABCD0008, -1},
        {"12 bits", 42, 12, -1},
        {"a huge strip table", 74, 1 << 30, ZAVKL_EC_IO_READ},
        {"a negative offset", 78, 1u << 31, ZAVKL_EC_IO_SEEK},
        {"three samples", 90, 3, ZAVKL_EC_IMAGE_STRUCTURE},
        {"a huge strip", 102, INT32_MAX, ZAVKL_EC_IMAGE_INCOMPLETE},
        {"a huge text", 122, UINT32_MAX, ZAVKL_EC_IO_READ},
    };
    for (const auto& [damage, offset, word, code] : cases) {
        // Writes a sound file again for each case, so that damage does not add up.
        ASSERT_OK(write_bytes(path.c_str()));
        directory.write(
            "image.tif",
            directory.read("image.tif").replace(offset, 4, reinterpret_cast<const char*>(&word), 4));
        EXPECT_EQ(code_of(zavkl_img_read_tiff(path.c_str(), &image)), code) << damage;
        // A refused file must leave no strip table behind in the image.
        EXPECT_EQ(image.strip_offsets != nullptr, code == -1) << damage;
        // Empties the image for the next case. After the last one the destructor frees it once
        // more, so freeing twice has to work.
        zavkl_img_free(&image);
    }
}

}  // namespace
}  // namespace zav::test
