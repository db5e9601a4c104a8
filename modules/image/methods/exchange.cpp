// Import and export. An import that fails leaves the image as it was.
#include <zav/bitarray.h>
#include <zav/fmatrix.h>
#include <zav/object.h>
#include <zav/string.h>
#include <zavm/image_files.h>

#include <algorithm>
#include <string>

#include "modules/image/methods/methods.hpp"

namespace zav::img {
namespace {

Result<const char*> text_of(zavkl_obj_t* string) {
    const char* text = nullptr;
    ZAV_TRY(zav_strc_get_str(string, &text));
    return text;
}

// The bits still belong to the script's object, and import_bits clones them. Width and height are
// as the script gave them, not yet checked.
struct BitImage {
    zavkl_bitarr_t* bits = nullptr;
    int64_t width = 0, height = 0;
};

Result<BitImage> read_bit_image(const Call& call) {
    const auto given = ZAV_TRY(
        call.match({required(ZAV_DTYPE_BITARRAY), required(ZAV_DTYPE_INTEGER), required(ZAV_DTYPE_INTEGER)}));
    zavkl_bitarr_t* bits = nullptr;
    ZAV_TRY(zav_bitarr_get_zavkldata(given[0].object, &bits));
    return BitImage{bits, ZAV_TRY(integer_of(given[1])), ZAV_TRY(integer_of(given[2]))};
}

Error import_bits(const BitImage& source, Image& image) {
    // The product needs 128 bits: 2^32 times 2^32 would wrap to 0 in 64. Rows are not padded, so
    // an image of 5 by 3 needs exactly 15 bits.
    if (static_cast<__int128>(source.width) * source.height != source.bits->nbits) {
        return failf(ZavInvalidArgumentEC,
                     "Image width %ld and height %ld are not compatible with bit array size %lu.",
                     source.width, source.height, source.bits->nbits);
    }
    ZAV_TRY(check_size(source.width, source.height));
    zavkl_bitarr_t* clone = nullptr;
    // Cloning can fail, so it comes before the old planes are freed. The steps after that return
    // no error, and the image is not left half changed.
    ZAV_TRY(zavkl_bitarr_clone(source.bits, &clone));
    image_free_planes(&image);
    image.gray1 = clone;
    image.width = source.width;
    image.height = source.height;
    // With this photometric 0 is white and a set bit is black.
    image.photometric = ZAVM_PHOTO_MINISWHITE;
    set_model(image, ZAVM_DT_GRAY1);
    return {};
}

struct BasPaths {
    std::string data, header;
};

Result<BasPaths> read_bas_paths(const Call& call) {
    int count = zav_ast_arg_num(call.arguments);
    if (count != 1 && count != 2) return fail(ZavNumArgIncorrectEC, "Expecting one or two arguments.");
    // With one argument, first and last are the same object, so one test serves both counts.
    zavkl_obj_t* first = zav_ast_arg_getobjn(call.arguments, 0, &count);
    zavkl_obj_t* last = zav_ast_arg_getobj(call.arguments);
    if (!zav_obj_get_data(first, ZAV_DTYPE_STRING) || !zav_obj_get_data(last, ZAV_DTYPE_STRING)) {
        return fail(ZavArgTypeIncorrectEC,
                    count == 1 ? "String is expected as argument." : "Arguments must be strings.");
    }
    const std::string path = ZAV_TRY(text_of(first));
    // A single path is a stem: "scan" gives "scan.img" and "scan.inf". Two paths are used as
    // given, data first and header second.
    if (count == 1) return BasPaths{path + ".img", path + ".inf"};
    return BasPaths{path, ZAV_TRY(text_of(last))};
}

struct Choice {
    std::string_view name;
    uint32_t value;
};

// No value in these tables may be 0, because choose returns 0 for an argument that was not given
// and image_export_tiff tests for it.
constexpr Choice kPaints[] = {{"white", IMGTIFF_MASK_WHITE}, {"black", IMGTIFF_MASK_BLACK}};
constexpr Choice kTargets[] = {{"gray16ui", IMGTIFF_TARGET_GRAY16UI}};
constexpr Choice kPhotometrics[] = {{"miniswhite", ZAVM_PHOTO_MINISWHITE},
                                    {"minisblack", ZAVM_PHOTO_MINISBLACK}};

// 0 when the argument was not given.
Result<uint32_t> choose(const zav_argdef_t& argument, std::span<const Choice> choices) {
    const char* name = ZAV_TRY(symbol_of(argument));
    if (!name) return 0u;
    // Names are compared whole and with case, so "White" is refused.
    const auto found = std::ranges::find(choices, std::string_view(name), &Choice::name);
    if (found == choices.end()) return failf(ZavArgTypeIncorrectEC, "Invalid normal argument '%s'", name);
    return found->value;
}

// The mask must have one bit for each pixel: an image of 4 by 3 needs 12.
Error check_paintable(const Image& image) {
    if (!image.mask) return fail(ZavInternalEC, "Image mask is not initialized.");
    if (image.mask->nbits == pixel_count(image)) return {};
    return failf(ZavInternalEC, "Image width %u and height %u are not compatible with mask size %lu",
                 image.width, image.height, image.mask->nbits);
}

}  // namespace

Error image_import_bitarr(const Call& call) {
    constexpr const char* kContext = "Cannot import bit array.";
    Image* image = ZAV_TRY(call.receiver(), kContext);
    const BitImage source = ZAV_TRY(read_bit_image(call), kContext);
    // import_bits reads the bits without a test for NULL, so this must stay in front of it. The
    // tests for sizes below 1 matter to it as well: -5 times -3 is also 15 and would match an
    // array of 15 bits.
    if (!source.bits || source.bits->nbits == 0) return fail(ZavInvalidArgumentEC, "Bit array is empty.");
    if (source.width < 1) return failf(ZavNumericInvArgEC, "Invalid image width %ld.", source.width);
    if (source.height < 1) return failf(ZavNumericInvArgEC, "Invalid image height %ld.", source.height);
    ZAV_TRY(import_bits(source, *image), kContext);
    return call.answer(call.self);
}

Error image_import_fmat(const Call& call) {
    constexpr const char* kContext = "Cannot import fmatrix.";
    Image* image = ZAV_TRY(call.receiver(), kContext);
    const auto [matrix] = ZAV_TRY(call.match({required(ZAV_DTYPE_MATRIX)}), kContext);
    size_t height = 0, width = 0;
    double** rows = nullptr;
    ZAV_TRY(zav_fmc_get_data_ptr(matrix.object, nullptr, nullptr, nullptr, nullptr, nullptr, &height, &width,
                                 &rows),
            kContext);
    if (width == 0 || height == 0) return fail(ZavInvalidArgumentEC, "fmatrix is empty.");
    ZAV_TRY(check_size(width, height), kContext);
    Plane<double> plane = ZAV_TRY(make_plane<double>(width, height, Fill::Nothing), kContext);
    // The rows belong to the matrix, so they are copied. The plane was made without values, and
    // this loop must therefore write all width * height of them.
    for (size_t y = 0; y < height; ++y) std::copy_n(rows[y], width, plane.get()[y]);
    // The image takes over the finished plane. Whatever could be refused has been by now, and
    // until here the image still has its old pixels.
    replace<double>(*image, width, height, std::move(plane));
    return call.answer(call.self);
}

Error image_import_tiff(const Call& call) {
    constexpr const char* kContext = "Cannot import TIFF image.";
    Image* image = ZAV_TRY(call.receiver());
    const auto [path] = ZAV_TRY(call.match({required(ZAV_DTYPE_STRING)}));
    ZAV_TRY(imgtiff_import_read_data(ZAV_TRY(text_of(path.object), kContext), image), kContext);
    return call.answer(call.self);
}

Error image_import_basimg(const Call& call) {
    constexpr const char* kContext = "Cannot import BAS image.";
    Image* image = ZAV_TRY(call.receiver());
    const BasPaths paths = ZAV_TRY(read_bas_paths(call), kContext);
    ZAV_TRY(imgbas_import_read_data(paths.data.c_str(), paths.header.c_str(), image), kContext);
    return call.answer(call.self);
}

Error image_export_tiff(const Call& call) {
    const Image* image = ZAV_TRY(call.receiver());
    const auto given =
        ZAV_TRY(call.match({required(ZAV_DTYPE_STRING), optional(ZAV_DTYPE_SYMBOL, "compress"),
                            optional(ZAV_DTYPE_SYMBOL, "mask"), optional(ZAV_DTYPE_SYMBOL, "model"),
                            optional(ZAV_DTYPE_SYMBOL, "photo")}));
    const char* path = ZAV_TRY(text_of(given[0].object));
    const char* compression = ZAV_TRY(symbol_of(given[1]));
    const uint32_t paint = ZAV_TRY(choose(given[2], kPaints));
    const uint32_t target = ZAV_TRY(choose(given[3], kTargets));
    // A photometric of 0 makes the writer keep the image's own.
    const uint32_t photometric = ZAV_TRY(choose(given[4], kPhotometrics));
    // 0 means that no "mask" was given: the pixels are written without paint and the mask isn't
    // looked at. Otherwise paint does double duty: it switches IMGTIFF_WRITE_MASK on and names the
    // colour that is passed as mask_value.
    if (paint) ZAV_TRY(check_paintable(*image));
    const uint32_t flags = paint ? IMGTIFF_WRITE_DATA | IMGTIFF_WRITE_MASK : IMGTIFF_WRITE_DATA;
    ZAV_TRY(imgtiff_export_write_data(image, path, flags, target, paint, photometric, compression));
    return call.answer_nil();
}

}  // namespace zav::img
