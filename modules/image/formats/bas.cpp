// The BAS format: a text header of eight lines, and a data file of bare big-endian samples.
#include <endian.h>
#include <sys/stat.h>
#include <zavkl/str.h>
#include <zavm/image_files.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "modules/image/pixels/record.hpp"

using namespace zav;
using namespace zav::img;

namespace {

using File = Owned<FILE, fclose>;

// Imports an image from two files: read_header checks the text header and takes the geometry from
// it, and read_pixels loads samples of the type that the bit depth selects. HeaderLines moves on
// with each call of next, so the calls must follow the order of the lines. The pixels replace
// those of the image once they have been read in full, and resolution and photometric are set
// after that.
constexpr double kMicrometresPerInch = 25400;

struct Header {
    int32_t pixel_width = 0, pixel_height = 0;  // in micrometres
    int32_t bits = 0;
    int64_t width = 0, height = 0;
};

class HeaderLines {
public:
    HeaderLines(FILE* file, const char* path) : file_(file), path_(path) {}

    // The next line, up to its last letter or digit.
    Result<std::string> next() {
        ++number_;
        int c = std::getc(file_);
        if (c == EOF) return failf(0, "Cannot read line %d in %s", number_, path_);
        std::string line;
        // The end of the file also ends a line, so a last line without a newline still counts.
        for (; c != EOF && c != '\n'; c = std::getc(file_)) line += static_cast<char>(c);
        while (!line.empty() && !std::isalnum(static_cast<unsigned char>(line.back()))) line.pop_back();
        return line;
    }

private:
    FILE* file_;
    const char* path_;
    int number_ = 0;
};

Result<Header> read_header(const char* path) {
    const File file(std::fopen(path, "re"));
    if (!file) return failf(0, "Cannot open file %s", path);
    HeaderLines lines(file.get(), path);
    if (ZAV_TRY(lines.next()) != "BAS_IMAGE_FILE") return failf(0, "Invalid header in %s", path);
    // Two lines are read and dropped to reach the numbers; a file that ends here still fails.
    ZAV_TRY(lines.next().error());
    ZAV_TRY(lines.next().error());

    Header header;
    for (int32_t* field : {&header.pixel_width, &header.pixel_height, &header.bits}) {
        const std::string line = ZAV_TRY(lines.next());
        ZAV_TRY(zavkl_str_to_integer(line.c_str(), field));
    }
    for (int64_t* field : {&header.width, &header.height}) {
        const std::string line = ZAV_TRY(lines.next());
        ZAV_TRY(zavkl_str_to_int64(line.c_str(), field));
    }
    // The sizes are parsed with 64 bits, and this check comes before they are narrowed to the
    // uint32_t parameters of read_pixels.
    if (header.width < 1 || header.height < 1 || check_size(header.width, header.height).clear())
        return failf(0, "Invalid dimensions of image (%ldx%ld)", header.width, header.height);
    return header;
}

template <typename T>
Error too_few_pixels(const char* path, uint32_t width, uint64_t found) {
    const char* quote = sizeof(T) == 1 ? "'" : "";
    return failf(0, "Cannot read data from %s%s%s: line %lu: expected %u pixels, found %lu.", quote, path,
                 quote, found / width + 1, width, found % width);
}

template <typename T>
Error read_pixels(const char* path, uint32_t width, uint32_t height, Image& image) {
    const File file(std::fopen(path, "rbe"));
    if (!file) return failf(0, "Cannot open file '%s'", path);
    const uint64_t count = uint64_t{width} * height;
    struct stat status;
    // A regular file can be measured, so a short one is refused before the plane is allocated; a
    // pipe is found short by fread. Surplus bytes are ignored.
    if (fstat(fileno(file.get()), &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size / sizeof(T) < count)
        return too_few_pixels<T>(path, width, status.st_size / sizeof(T));

    Plane<T> plane = ZAV_TRY(make_plane<T>(width, height, Fill::Nothing));
    T* pixels = plane.get()[0];
    // One call fills the whole plane through its first row, which relies on the rows lying back to
    // back in memory.
    const size_t found = std::fread(pixels, sizeof(T), count, file.get());
    if (found < count) return too_few_pixels<T>(path, width, found);
    // The bytes 01 02 stand for 258; single bytes have no order to change.
    if constexpr (sizeof(T) > 1)
        std::transform(pixels, pixels + count, pixels, [](T v) { return be16toh(v); });
    replace<T>(image, width, height, std::move(plane));
    return {};
}

}  // namespace

zavkl_error_t* imgbas_import_read_data(const char* data_path, const char* header_path, zavm_image_t* image) {
    const Header header = ZAV_TRY(read_header(header_path));
    if (header.bits != 8 && header.bits != 16)
        return failf(0, "Unsupported value of bits-per-sample=%d", header.bits);
    const auto read = header.bits == 8 ? read_pixels<uint8_t> : read_pixels<uint16_t>;
    ZAV_TRY(read(data_path, header.width, header.height, *image));
    // A pixel 100 micrometres wide gives 254 pixels per inch.
    image->xres = kMicrometresPerInch / header.pixel_width;
    image->yres = kMicrometresPerInch / header.pixel_height;
    image->photometric = ZAVM_PHOTO_MINISWHITE;
    return nullptr;
}
