// The C API of the image module, as far as scripts do not reach it.
#include <zav/object.h>
#include <zavm/image_files.h>
#include <zavm/image_module.h>
#include <zavml/geometry.h>

#include <random>

#include "tests/support/interpreter.hpp"

namespace zav::test {
namespace {

using testing::HasSubstr;

// Checks the image record through its C functions: drawing inside a polygon, allocation and
// copies, the written mask, and objects of the script class. The struct adds only a zeroed start
// and the release of the planes at the end of a scope, so a test that stops at a failed assertion
// still frees them.
struct Image : zavm_image_t {
    Image() : zavm_image_t{} {}
    ~Image() { image_free_planes(this); }
};

using ImageRecord = InterpreterTest;

TEST_F(ImageRecord, APolygonSelectsWhatThePointTestDoes) {
    constexpr uint32_t kWidth = 23, kHeight = 17;
    // Coordinates at the limits of the type make differences between corners overflow 64 bits,
    // which careless edge arithmetic would not survive.
    constexpr int64_t kFar[] = {INT64_MIN, INT64_MAX, -(int64_t{1} << 40), int64_t{1} << 40};
    std::mt19937 random(1);
    Image image;
    for (int round = 0; round < 500; ++round) {
        // Gives 6 to 20 numbers, that is 3 to 10 corners. The near coordinates run from -4 to 26,
        // so edges cross each border of the 23 by 17 image.
        std::vector<int64_t> area(6 + 2 * (random() % 8));
        for (int64_t& coordinate : area)
            coordinate = random() % 8 == 0 ? kFar[random() % 4] : static_cast<int64_t>(random() % 31) - 4;
        image.area = area.data();
        image.area_count = area.size();
        // A new allocation in each round has to bring zeros, since the addition below marks only
        // the pixels inside the polygon with 1.
        ASSERT_OK(image_alloc_gray64fp(&image, kWidth, kHeight));
        ASSERT_OK(zavm_image_add_d(&image, 1));
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t x = 0; x < kWidth; ++x) {
                ASSERT_EQ(image.gray64fp[y][x], zavml_geom_pnpoly_int64v(area.size(), area.data(), x, y))
                    << x << ", " << y << " in " << testing::PrintToString(area);
            }
        }
    }
}

TEST_F(ImageRecord, AllocatesAndCopies) {
    Image image, copy;
    EXPECT_THAT(printed(image_alloc_gray16ui(&image, 0, 5)), HasSubstr("Invalid width 0 or height 5"));
    // Width times height is 2^32, which would wrap to 0 in 32 bits and pass for a tiny image.
    EXPECT_THAT(printed(image_alloc_gray16ui(&image, 65536, 65536)), HasSubstr("Invalid width 65536"));
    EXPECT_THAT(printed(zavm_image_alloc_data(&image, 1, 1, 3, true)), HasSubstr("Unknown image data model"));

    ASSERT_OK(zavm_image_alloc_data(&image, 3, 2, ZAVM_DT_GRAY1, true));
    EXPECT_EQ(zavkl_bitarr_num_bits_set(image.gray1), 6u);
    EXPECT_THAT(printed(zavm_image_copy(&image, &copy, true)), HasSubstr("Implement me!"));

    ASSERT_OK(image_alloc_gray16ui(&image, 3, 2));
    image.gray16ui[1][2] = 9;
    ASSERT_OK(zavm_image_copy(&image, &copy, true));
    ASSERT_OK(gray16ui_to_gray64fp(&copy));
    EXPECT_EQ(copy.gray64fp[1][2], 9);
    EXPECT_TRUE(image.gray1 && !copy.gray1 && !copy.gray16ui);

    double found[ZAVM_STAT_SLOTS];
    ASSERT_OK(get_stats(&copy, ZAVM_STAT_AVERAGE | ZAVM_STAT_MAX, 0, nullptr, nullptr, found));
    // One pixel of 9 among six gives the average 1.5. The maximum 9 is followed by its column 2
    // and row 1, then by the pixel count 6. Slots that were not requested stay 0.
    EXPECT_THAT(found, testing::ElementsAre(1.5, 0, 0, 0, 0, 0, 0, 9, 2, 1, 6));

    ASSERT_OK(zavm_image_copy(&image, &copy, false));
    EXPECT_THAT(printed(gray16ui_to_gray64fp(&copy)), HasSubstr("no pixel data"));
}

TEST_F(ImageRecord, WritesTheMaskAlone) {
    const ScratchDirectory directory;
    // Bits count from the lowest and rows follow each other without padding: pixels 1, 2 and 8 are
    // set in row 0, and pixel 0 in row 1. The file puts the first pixel in the highest bit and
    // starts each row on a new byte, hence 60 80 and 80 00. The black variant inverts the nine
    // pixels but not the padding.
    uint64_t word = 0b000000001'100000110;
    zavkl_bitarr_t mask{&word, 18, 1, 1};
    Image image;
    image.width = 9;
    image.height = 2;
    image.mask = &mask;
    for (const auto& [value, rows] : {std::pair(IMGTIFF_MASK_WHITE, std::string("\x60\x80\x80\x00", 4)),
                                      std::pair(IMGTIFF_MASK_BLACK, std::string("\x9f\x00\x7f\x80", 4))}) {
        const std::string path = directory.path("mask.tif");
        ASSERT_OK(imgtiff_export_write_data(&image, path.c_str(), IMGTIFF_WRITE_MASK, 0, value, 0, nullptr));
        EXPECT_EQ(directory.read("mask.tif").substr(8, 4), rows);  // the strip follows the header
    }
}

TEST_F(ImageRecord, MakesObjectsOfTheScriptClass) {
    const Pool pool = new_pool();
    ASSERT_EQ(run_script("package Media\nclass Image\nmethod init()\n@mask = nil\n@area = nil\n"
                         "self.image_init_internal()\nend\nend\nend\n"),
              "");
    ASSERT_OK(image_engine_init(nullptr, pool.get()));
    Image source;
    ASSERT_OK(image_alloc_gray16ui(&source, 2, 1));
    source.gray16ui[0][1] = 7;
    zavkl_obj_t* object = nullptr;
    ASSERT_OK(zavm_image_instance_create_imgcpy(&object, &source, 0, nullptr, ZavObjectsPool, pool.get()));
    EXPECT_EQ(static_cast<zavm_image_t*>(zav_obj_get_data(object, ModtImage))->gray16ui[0][1], 7);

    // Deleting the class also clears the module's global pointer to it, and the shutdown has to
    // cope with the class being gone already.
    ASSERT_OK(zav_obj_delete(ImageClass, nullptr));
    EXPECT_EQ(ImageClass, nullptr);
    EXPECT_OK(image_engine_shutdown());
}

}  // namespace
}  // namespace zav::test
