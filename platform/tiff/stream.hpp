// The file under a TIFF handle.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zav::tiff {

// libtiff seeks and writes once for each strip of a few kilobytes. Here a seek costs no system call, and
// writes that follow each other are collected. So a failure may show late, but at the latest in close().
class Stream {
public:
    Stream() = default;
    Stream(const Stream&) = delete;
    ~Stream() { close(); }

    // Opening for writing empties the file.
    bool open(const char* path, bool writing);
    bool close();

    // Returns how much there was.
    size_t read(std::span<char> bytes);
    bool write(std::span<const char> bytes);
    uint64_t seek(uint64_t offset, int whence);

    uint64_t size() const { return size_; }

    // The errno of the first failure, or 0.
    int failure() const { return failure_; }

private:
    bool flush();
    bool note_failure();

    int descriptor_ = -1;
    int failure_ = 0;
    uint64_t position_ = 0, size_ = 0;
    uint64_t pending_at_ = 0;
    std::vector<char> pending_;
};

}  // namespace zav::tiff
