// Owners of GMP and MPFR values, and the bound on their size.
//
// An owner is nothing but the library's record, so C code may read it as an mpz_t, mpq_t or mpfr_t. Moving
// one hands over its digits and calls neither library.
#pragma once

#include <gmp.h>
#include <mpfr.h>
#include <zav/errors.h>

#include <bit>
#include <cstdint>
#include <utility>
#include <zavxx/error.hpp>

namespace zav {

static_assert(std::is_same_v<int64_t, long> && GMP_NUMB_BITS == 64,
              "an Integer must fit GMP's long, and its magnitude one limb");

// A few integers that were done with keep their digits here for the next ones to be made, which spares a
// free() and a malloc() for each BigInteger or temporary that lives only for one step of a loop.
class SpareDigits {
public:
    // False when there is no room, or the digits are too many to keep.
    static bool keep(mpz_ptr z) {
        if (count_ == kRoom || z->_mp_alloc > kMostLimbs) return false;
        spares_[count_++] = *z;
        return true;
    }

    // Makes a zero of the record, with the digits that were kept last if there are any. Field by field,
    // because the record is read whole next, and a narrow store before a wide load stalls the processor.
    static void start(mpz_ptr z) {
        if (count_ == 0) return mpz_init(z);
        const __mpz_struct& spare = spares_[--count_];
        z->_mp_alloc = spare._mp_alloc;
        z->_mp_size = 0;
        z->_mp_d = spare._mp_d;
    }

private:
    static constexpr int kRoom = 16;
    static constexpr int kMostLimbs = 256;
    static inline int count_ = 0;
    static inline __mpz_struct spares_[kRoom] = {};
};

// Starts as zero. One that was moved from may only be assigned to or destructed.
template <typename Record>
class Multiprecision {
public:
    Multiprecision() { start(&record_); }
    Multiprecision(Multiprecision&& other) noexcept : record_(std::exchange(other.record_, {})) {}
    Multiprecision& operator=(Multiprecision&& other) noexcept {
        std::swap(record_, other.record_);
        return *this;
    }
    ~Multiprecision() { end(&record_); }

    void reset() {
        end(&record_);
        start(&record_);
    }

    // GMP's macros look into their arguments, and so need get().
    Record* get() { return &record_; }
    const Record* get() const { return &record_; }
    operator Record*() { return &record_; }
    operator const Record*() const { return &record_; }

private:
    static void start(mpz_ptr z) { SpareDigits::start(z); }
    static void start(mpq_ptr q) { mpq_init(q); }
    static void start(mpfr_ptr f) {
        mpfr_init(f);
        mpfr_set_zero(f, 1);
    }

    static void end(mpz_ptr z) {
        if (z->_mp_alloc && !SpareDigits::keep(z)) mpz_clear(z);
    }
    static void end(mpq_ptr q) {
        end(mpq_numref(q));
        end(mpq_denref(q));
    }
    static void end(mpfr_ptr f) {
        if (mpfr_custom_get_significand(f)) mpfr_clear(f);
    }

    Record record_;
};

using Mpz = Multiprecision<std::remove_extent_t<mpz_t>>;
using Mpq = Multiprecision<std::remove_extent_t<mpq_t>>;
using Mpfr = Multiprecision<std::remove_extent_t<mpfr_t>>;

// The result of a library function that stores it through its first argument: mpz_of(mpz_add, a, b).
// MPFR's functions round to the nearest at the default precision.
Mpz mpz_of(auto function, const auto&... operands) {
    Mpz result;
    function(result, operands...);
    return result;
}

Mpq mpq_of(auto function, const auto&... operands) {
    Mpq result;
    function(result, operands...);
    return result;
}

Mpfr mpfr_of(auto function, const auto&... operands) {
    Mpfr result;
    function(result, operands..., MPFR_RNDN);
    return result;
}

inline Mpfr to_mpfr(int64_t x) {
    return mpfr_of(mpfr_set_si, x);
}
inline Mpfr to_mpfr(double x) {
    return mpfr_of(mpfr_set_d, x);
}
inline Mpfr to_mpfr(mpz_srcptr x) {
    return mpfr_of(mpfr_set_z, x);
}
inline Mpfr to_mpfr(mpfr_srcptr x) {
    return mpfr_of(mpfr_set, x);
}
inline Mpfr to_mpfr(mpq_srcptr x) {
    return mpfr_of(mpfr_set_q, x);
}

inline uint64_t magnitude(int64_t x) {
    return x < 0 ? -static_cast<uint64_t>(x) : x;
}

// A 64-bit value as a GMP operand, without allocating.
class MpzView {
public:
    explicit MpzView(int64_t value) : limb_(magnitude(value)) {
        const mpz_t view = MPZ_ROINIT_N(&limb_, value == 0 ? 0 : value < 0 ? -1 : 1);
        view_[0] = view[0];
    }
    MpzView(const MpzView&) = delete;

    operator mpz_srcptr() const { return view_; }

private:
    mp_limb_t limb_;
    mpz_t view_;
};

// The length of the magnitude; zero has one digit, like any number.
inline uint64_t bits_in(mpz_srcptr x) {
    const size_t limbs = mpz_size(x);
    return limbs == 0 ? 1 : (limbs - 1) * GMP_NUMB_BITS + std::bit_width(mpz_getlimbn(x, limbs - 1));
}

inline uint64_t bits_in(int64_t x) {
    return x == 0 ? 1 : std::bit_width(magnitude(x));
}

// GMP ends the process when it cannot allocate, so whatever can multiply a number's length asks this first.
inline bool is_too_long(uint64_t bits) {
    constexpr uint64_t kMaxBits = uint64_t{1} << 32;
    return bits > kMaxBits;
}

inline Error check_size(uint64_t bits) {
    return is_too_long(bits) ? fail(ZavNumericTooLongExpEC) : Error{};
}

}  // namespace zav
