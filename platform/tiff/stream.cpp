// Positioned reads and writes, with the position and the size kept here.
#include "platform/tiff/stream.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace zav::tiff {
namespace {

// Collects adjoining writes in pending_ and passes them to the file as one run, while reads go
// straight to it. seek() only sets position_, which the next read or write then uses. flush() is
// the only place that writes, and read(), write() and close() go through it. A failure comes back
// as false or a short count, and note_failure() keeps its errno.
constexpr mode_t kNewFileMode = 0666;
constexpr size_t kWorthWriting = size_t{256} << 10;

}  // namespace

bool Stream::open(const char* path, bool writing) {
    descriptor_ = ::open(path, (writing ? O_RDWR | O_CREAT | O_TRUNC : O_RDONLY) | O_CLOEXEC, kNewFileMode);
    const off_t end = descriptor_ < 0 ? -1 : lseek(descriptor_, 0, SEEK_END);
    if (end < 0) return note_failure();
    size_ = end;
    return true;
}

bool Stream::close() {
    if (descriptor_ < 0) return true;
    const bool flushed = flush();
    // The descriptor becomes -1 before the result is known, so the destructor's later close()
    // finds nothing to do.
    return ::close(std::exchange(descriptor_, -1)) == 0 ? flushed : note_failure();
}

size_t Stream::read(std::span<char> bytes) {
    size_t done = 0;
    if (!flush()) return done;
    while (done < bytes.size() && position_ < size_) {
        const ssize_t count =
            TEMP_FAILURE_RETRY(pread(descriptor_, &bytes[done], bytes.size() - done, position_));
        if (count < 0) note_failure();
        if (count <= 0) break;
        done += count;
        position_ += count;
    }
    return done;
}

bool Stream::write(std::span<const char> bytes) {
    // pending_ must stay one unbroken run starting at pending_at_. With 4096 bytes pending at 0, a
    // write at 4096 joins them, while one at 8 has to flush them first.
    if (position_ != pending_at_ + pending_.size() || pending_.size() >= kWorthWriting) {
        if (!flush()) return false;
        pending_at_ = position_;
    }
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    position_ += bytes.size();
    size_ = std::max(size_, position_);
    return true;
}

uint64_t Stream::seek(uint64_t offset, int whence) {
    // Unsigned sums wrap, so a negative offset works: with size 100, -4 cast to uint64_t and
    // SEEK_END give 96.
    return position_ = offset + (whence == SEEK_CUR ? position_ : whence == SEEK_END ? size_ : 0);
}

bool Stream::flush() {
    for (size_t done = 0; done < pending_.size();) {
        const ssize_t count = TEMP_FAILURE_RETRY(
            pwrite(descriptor_, &pending_[done], pending_.size() - done, pending_at_ + done));
        if (count <= 0) return note_failure();
        done += count;
    }
    pending_at_ += pending_.size();
    pending_.clear();
    return true;
}

bool Stream::note_failure() {
    if (failure_ == 0) failure_ = errno;
    return false;
}

}  // namespace zav::tiff
