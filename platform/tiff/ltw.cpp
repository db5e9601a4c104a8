// libtiff behind error chains. Each handle has message handlers of its own, so another user of libtiff in
// the process is not disturbed. It reaches the file through a Stream, because by itself it does not tell
// when closing fails, nor why a write did.
#include <tiffio.h>
#include <zavltw/ltw.h>

#include <algorithm>
#include <cstring>
#include <zavxx/owners.hpp>

#include "platform/tiff/stream.hpp"

using namespace zav;  // but zav::tiff is written out: `tiff` alone is also libtiff's struct

int32_t ZavltwFieldEC;
int32_t ZavltwLibraryEC;

struct WTIFF {
    zav::tiff::Stream stream;
    TIFF* file = nullptr;
    char complaint[512] = "";  // the first of the call in progress; later ones are its consequences

    // The file, for a call whose failure is to be explained.
    TIFF* begin_call() {
        complaint[0] = '\0';
        return file;
    }

    Error failure() const {
        if (stream.failure()) return fail(ZavltwLibraryEC, std::strerror(stream.failure()));
        return fail(ZavltwLibraryEC, complaint[0] ? complaint : nullptr);
    }
};

namespace {

constexpr int kHandled = 1;

int keep_complaint(TIFF*, void* handle, const char*, const char* format, va_list arguments) {
    auto& complaint = static_cast<WTIFF*>(handle)->complaint;
    if (!complaint[0]) std::vsnprintf(complaint, sizeof complaint, format, arguments);
    return kHandled;
}

int drop_warning(TIFF*, void*, const char*, const char*, va_list) {
    return kHandled;
}

zav::tiff::Stream& stream_of(thandle_t handle) {
    return *static_cast<zav::tiff::Stream*>(handle);
}

// The file is never mapped: one that shrinks meanwhile would end the process.
TIFF* attach(zav::tiff::Stream& stream, const char* path, const char* mode, TIFFOpenOptions* options) {
    const auto read = [](thandle_t handle, void* bytes, tmsize_t count) -> tmsize_t {
        return stream_of(handle).read({static_cast<char*>(bytes), static_cast<size_t>(count)});
    };
    const auto write = [](thandle_t handle, void* bytes, tmsize_t count) -> tmsize_t {
        return stream_of(handle).write({static_cast<char*>(bytes), static_cast<size_t>(count)}) ? count : -1;
    };
    const auto seek = [](thandle_t handle, toff_t offset, int whence) {
        return stream_of(handle).seek(offset, whence);
    };
    const auto leave_open = [](thandle_t) { return 0; };
    const auto size = [](thandle_t handle) { return stream_of(handle).size(); };
    return TIFFClientOpenExt(path, mode, &stream, read, write, seek, leave_open, size, nullptr, nullptr,
                             options);
}

Result<WTIFF*> open_tiff(const char* path, const char* mode) {
    auto tiff = std::make_unique<WTIFF>();
    const Owned<TIFFOpenOptions, TIFFOpenOptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) return fail(ZAVKL_EC_MEM_ALLOC);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keep_complaint, tiff.get());
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), drop_warning, nullptr);

    if (tiff->stream.open(path, mode[0] == 'w')) tiff->file = attach(tiff->stream, path, mode, options.get());
    if (tiff->file) return tiff.release();
    return tiff->failure();
}

Error check_found(int found, uint32_t tag) {
    return found ? Error() : failf(ZavltwFieldEC, "TIFF file has no tag %u.", tag);
}

Error store_size(const WTIFF& tiff, tmsize_t size, int64_t* out) {
    if (size <= 0) return tiff.failure();
    *out = size;
    return {};
}

// Bytes decoded per byte of a strip, at most. For the schemes whose best case is known that is it, with
// the format's overhead left aside; for the others a bound that their real files stay far below.
uint64_t most_expansion(uint16_t compression) {
    switch (compression) {
        case COMPRESSION_NONE: return 1;
        case COMPRESSION_PACKBITS: return 64;  // a run of 128 bytes in two
        case COMPRESSION_DEFLATE:
        case COMPRESSION_ADOBE_DEFLATE: return 1032;  // 258 bytes for two bits
        case COMPRESSION_LZW: return 1 << 13;         // some 5000 bytes for a code of 9 bits or more
        default: return 1 << 16;
    }
}

}  // namespace

int zavltw_initialize(void*, apr_pool_t*) {
    if (ZavltwFieldEC != 0) return 0;
    zavkl_error_register(&ZavltwFieldEC, "TIFF field is not defined");
    zavkl_error_register(&ZavltwLibraryEC, "TIFF library error");
    return 0;
}

void zavltw_terminate() {
    for (int32_t* code : {&ZavltwFieldEC, &ZavltwLibraryEC})
        Error(zavkl_error_deregister(std::exchange(*code, 0))).clear();
}

zavkl_error_t* WTIFFOpen(const char* path, const char* mode, WTIFF** tiff) {
    *tiff = nullptr;
    return open_tiff(path, mode).store(tiff).wrapf("Cannot open TIFF file '%s'.", path);
}

zavkl_error_t* WTIFFClose(WTIFF* tiff) {
    if (!tiff) return nullptr;
    const std::unique_ptr<WTIFF> owner(tiff);
    const bool flushed = TIFFFlush(tiff->begin_call());
    TIFFClose(tiff->file);
    return tiff->stream.close() && flushed ? Error() : tiff->failure().wrap("Cannot close TIFF file.");
}

zavkl_error_t* WTIFFGetField(WTIFF* tiff, uint32_t tag, void* value) {
    return check_found(TIFFGetField(tiff->file, tag, value), tag);
}

zavkl_error_t* WTIFFGetFieldDefaulted(WTIFF* tiff, uint32_t tag, void* value) {
    return check_found(TIFFGetFieldDefaulted(tiff->file, tag, value), tag);
}

zavkl_error_t* WTIFFSetField(WTIFF* tiff, uint32_t tag, ...) {
    va_list value;
    va_start(value, tag);
    const int done = TIFFVSetField(tiff->begin_call(), tag, value);
    va_end(value);
    return done ? Error() : tiff->failure().wrapf("Cannot set TIFF tag %u.", tag);
}

int WTIFFIsTiled(WTIFF* tiff) {
    return TIFFIsTiled(tiff->file);
}

zavkl_error_t* WTIFFScanlineSize(WTIFF* tiff, int64_t* size) {
    return store_size(*tiff, TIFFScanlineSize(tiff->begin_call()), size);
}

zavkl_error_t* WTIFFStripSize(WTIFF* tiff, int64_t* size) {
    return store_size(*tiff, TIFFStripSize(tiff->begin_call()), size);
}

zavkl_error_t* WTIFFStripCapacity(WTIFF* tiff, int64_t* size) {
    TIFF* file = tiff->begin_call();
    const uint64_t length = tiff->stream.size();
    // Strips may overlap; together they still hold no more than the file.
    uint64_t held = 0;
    for (uint32_t strip = 0, strips = TIFFNumberOfStrips(file); strip < strips && held < length; ++strip) {
        const uint64_t offset = TIFFGetStrileOffset(file, strip);
        if (offset < length) held += std::min(TIFFGetStrileByteCount(file, strip), length - offset);
    }
    if (tiff->complaint[0]) return tiff->failure();

    uint16_t compression = COMPRESSION_NONE;
    TIFFGetField(file, TIFFTAG_COMPRESSION, &compression);
    const uint64_t expansion = most_expansion(compression);
    held = std::min(held, length);
    *size = held > INT64_MAX / expansion ? INT64_MAX : static_cast<int64_t>(held * expansion);
    return nullptr;
}

zavkl_error_t* WTIFFComputeStrip(WTIFF* tiff, uint32_t row, uint16_t sample, uint32_t* strip) {
    *strip = TIFFComputeStrip(tiff->begin_call(), row, sample);
    return tiff->complaint[0] ? tiff->failure() : Error();
}

zavkl_error_t* WTIFFReadEncodedStrip(WTIFF* tiff, uint32_t strip, void* buffer, int64_t size,
                                     int64_t* count) {
    const tmsize_t decoded = TIFFReadEncodedStrip(tiff->begin_call(), strip, buffer, size);
    if (decoded < 0) return tiff->failure().wrapf("Cannot read TIFF strip %u.", strip);
    *count = decoded;

    // libtiff fills up an uncompressed strip with whatever follows it in the file.
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetField(tiff->file, TIFFTAG_COMPRESSION, &compression);
    if (compression == COMPRESSION_NONE)
        *count = static_cast<int64_t>(std::min<uint64_t>(decoded, TIFFGetStrileByteCount(tiff->file, strip)));
    return nullptr;
}

zavkl_error_t* WTIFFWriteScanline(WTIFF* tiff, void* buffer, uint32_t row, uint16_t sample) {
    if (TIFFWriteScanline(tiff->begin_call(), buffer, row, sample) > 0) return nullptr;
    return tiff->failure().wrapf("Cannot write TIFF row %u.", row);
}

zavkl_error_t* WTIFFDefaultStripSize(WTIFF* tiff, uint32_t requested, uint32_t* rows) {
    *rows = TIFFDefaultStripSize(tiff->begin_call(), requested);
    return tiff->complaint[0] ? tiff->failure() : Error();
}

int WTIFFDataWidth(int type) {
    return TIFFDataWidth(static_cast<TIFFDataType>(type));
}

const char* WTIFFGetVersion() {
    return TIFFGetVersion();
}
