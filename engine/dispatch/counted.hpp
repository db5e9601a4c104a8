// Shared ownership without atomic operations, which a call would pay twice once MPI has started a thread.
#pragma once

#include <cstddef>
#include <utility>

namespace zav {

// T has a public member `size_t owners = 0`.
template <typename T>
class Counted {
public:
    Counted() = default;
    explicit Counted(T* made) : target_(made) {
        if (target_) ++target_->owners;
    }
    Counted(const Counted& other) : Counted(other.target_) {}
    Counted(Counted&& other) noexcept : target_(std::exchange(other.target_, nullptr)) {}
    Counted& operator=(Counted other) noexcept {
        std::swap(target_, other.target_);
        return *this;
    }
    ~Counted() {
        if (target_ && --target_->owners == 0) [[unlikely]] {
            destroy(target_);
        }
    }

    explicit operator bool() const { return target_; }
    T& operator*() const { return *target_; }
    T* operator->() const { return target_; }
    T* get() const { return target_; }

private:
    template <typename>
    friend class Present;

    [[gnu::noinline]] static void destroy(T* target) { delete target; }

    T* target_ = nullptr;
};

// A count on a T that is there for as long as the holder is, which is neither copied nor moved: unlike a
// Counted, it is never null, so neither end tests for it. A call keeps its script so.
template <typename T>
class Present {
public:
    explicit Present(T* target) : target_(target) { ++target_->owners; }
    Present(const Present&) = delete;
    ~Present() {
        if (--target_->owners == 0) [[unlikely]] {
            Counted<T>::destroy(target_);
        }
    }

    T& operator*() const { return *target_; }
    T* operator->() const { return target_; }

private:
    T* const target_;
};

}  // namespace zav
