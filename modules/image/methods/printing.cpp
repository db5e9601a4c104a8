// Showing an image on the session of the calling script. In an MPI job only the first process prints.
#include <zav/object.h>
#include <zav/parser.h>
#include <zav/session.h>
#include <zav/string.h>

#include <zavxx/text.hpp>

#include "modules/image/methods/methods.hpp"

namespace zav::img {
namespace {

// Turns an image into text and either hands it to the script or prints it. image_inspect answers
// with a string object, while image_print_info and image_print_data send their text through
// print() and answer nil. The first gathers its lines for one print, the second prints row by row
// and leaves the format of each value to append_pixel.
constexpr int kPrintingRank = 0;

// The text is an argument of "%s" and not the format itself, so a percent sign in it comes out
// unchanged.
void print(const Call& call, const Text& text) {
    zav_ses_printf_r(zav_parse_get_sesh(call.parser), kPrintingRank, "%s", text.c_str());
}

const char* photometric_name(uint32_t photometric) {
    if (photometric == ZAVM_PHOTO_MINISBLACK) return "min-is-black";
    return photometric == ZAVM_PHOTO_MINISWHITE ? "min-is-white" : "undefined";
}

// A model without a case here appends nothing. The planes of the other models are indexed by row
// and column, but gray1 is one run of bits without padding between rows: in an image 10 wide, x =
// 3 and y = 2 is bit 23.
void append_pixel(Text& line, const Image& image, uint32_t x, uint32_t y) {
    switch (image.model) {
        case ZAVM_DT_GRAY1:
            // y is widened before the multiplication: at 70000 x 70000 pixels the last index,
            // 4899999999, does not fit in 32 bits.
            return line.append(bit_at(*image.gray1, uint64_t{y} * image.width + x) ? '1' : '0');
        case ZAVM_DT_GRAY8UI: return line.appendf(" %3u", image.gray8ui[y][x]);
        case ZAVM_DT_GRAY16UI: return line.appendf(" %5u", image.gray16ui[y][x]);
        case ZAVM_DT_GRAY32FP: return line.appendf(" % .6e", image.gray32fp[y][x]);
        case ZAVM_DT_GRAY64FP: return line.appendf(" % .6e", image.gray64fp[y][x]);
    }
}

}  // namespace

Error image_inspect(const Call& call) {
    const Image* image = ZAV_TRY(call.receiver());
    Text text;
    text.appendf("<Image: %ux%u", image->width, image->height);
    if (image->model != 0) text.appendf(" %s", zavm_image_dt2str(image->model));
    text.append('>');
    zavkl_obj_t* string = nullptr;
    ZAV_TRY(zav_strc_instance_create(&string, text.c_str(), 0, call.parser, ZavObjectsPool, call.pool));
    return call.answer(string);
}

Error image_print_info(const Call& call) {
    const Image* image = ZAV_TRY(call.receiver());
    Text text;
    text.appendf("Dimensions: %ux%u pixels\n", image->width, image->height);
    text.appendf("Data model: %s\n", zavm_image_dt2str(image->model));
    text.appendf("Grayscale model: %s\n", photometric_name(image->photometric));
    text.appendf("Bits per sample: %u\n", image->bits);
    text.appendf("Samples per pixel: %u\n", image->samples);
    text.appendf("Resolution: %f dpi (x), %f dpi (y)\n", image->xres, image->yres);
    print(call, text);
    return call.answer_nil();
}

Error image_print_data(const Call& call) {
    const Image& image = *ZAV_TRY(call.receiver());
    if (image.model == 0) return fail(ZavInternalEC, "Invalid data model");
    // Without pixels the loops below read no data, so no plane is demanded. Height 0 prints
    // nothing, and width 0 prints one empty line per row.
    if (pixel_count(image) != 0) ZAV_TRY(check_plane(image));
    for (uint32_t y = 0; y < image.height; ++y) {
        Text line;
        for (uint32_t x = 0; x < image.width; ++x) append_pixel(line, image, x, y);
        line.append('\n');
        // Printing per row keeps no more than one row of text in memory, however tall the image
        // is.
        print(call, line);
    }
    return call.answer_nil();
}

}  // namespace zav::img
