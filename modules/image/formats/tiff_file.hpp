// An open TIFF file for the length of one piece of work.
#pragma once

#include <zavltw/ltw.h>

#include <zavxx/error.hpp>

namespace zav::img {

// Calls work(WTIFF*). A failure to close the file is reported in front of the work's own.
template <typename Work>
Error with_tiff(const char* path, const char* mode, Work work) {
    WTIFF* tiff = nullptr;
    ZAV_TRY(WTIFFOpen(path, mode, &tiff));
    const Error error = work(tiff);
    return zavkl_error_compose_create(WTIFFClose(tiff), error);
}

}  // namespace zav::img
