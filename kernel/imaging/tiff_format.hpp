// What the reader and the writer know of the TIFF format.
#pragma once

#include <bit>
#include <cstdio>
#include <zavxx/owners.hpp>

namespace zav::tiff {

static_assert(std::endian::native == std::endian::little, "Records and samples are copied as they stand.");

struct Header {
    char byte_order[2];
    uint8_t magic[2];
};

inline constexpr char kLittleEndian = 'I';
inline constexpr char kBigEndian = 'M';
inline constexpr uint8_t kMagic = 42;

enum Tag : uint16_t {
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kPhotometric = 262,
    kStripOffsets = 273,
    kSamplesPerPixel = 277,
    kStripByteCounts = 279,
    kXResolution = 282,
    kYResolution = 283,
    kPlanarConfiguration = 284,
    kResolutionUnit = 296,
    kSoftware = 305,
};

enum FieldType : uint16_t { kAscii = 2, kShort = 3, kLong = 4 };

// `value` holds the values themselves if they fit, and otherwise their offset in the file.
struct Entry {
    Tag tag;
    FieldType type;
    uint32_t count;
    uint32_t value;
};
static_assert(sizeof(Entry) == 12);

inline constexpr uint32_t kUncompressed = 1;

using Stream = Owned<FILE, fclose>;

inline Result<Stream> open_stream(const char* path, const char* mode) {
    if (FILE* stream = std::fopen(path, mode)) return Stream(stream);
    return failf(ZAVKL_EC_IO_OPEN, "Cannot open file '%s'", path);
}

}  // namespace zav::tiff
