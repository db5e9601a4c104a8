// Generators over the standard library's engine and normal distribution.
#include <unistd.h>
#include <zavml/random.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <limits>
#include <random>
#include <zavxx/error.hpp>

// The distribution may keep a value back between draws, so it has to live as long as the engine
// does.
struct zavml_rng_t {
    std::mt19937_64 engine;
    std::normal_distribution<double> normal;
};

namespace zav::ml {
namespace {

Error check_algorithm(uint32_t algorithm) {
    if (algorithm == 0) return {};
    return failf(ZAVML_EC_ARGUMENT, "Unknown random number algorithm %u.", algorithm);
}

// A seed other than 0 repeats the same sequence each time. 0 asks the system for 32 random bytes,
// which seed_seq spreads over the engine's much larger state.
Result<std::mt19937_64> seeded_engine(uint64_t seed) {
    constexpr size_t kEntropyWords = 8;
    if (seed != 0) return std::mt19937_64(seed);
    std::array<uint32_t, kEntropyWords> entropy;
    if (getentropy(entropy.data(), sizeof entropy) != 0) {
        return check_apr(APR_FROM_OS_ERROR(errno)).wrap("Cannot seed random number generator.");
    }
    std::seed_seq sequence(entropy.begin(), entropy.end());
    return std::mt19937_64(sequence);
}

}  // namespace
}  // namespace zav::ml

using namespace zav::ml;

zavkl_error_t* zavml_rng_init(zavml_rng_t** generator, uint32_t algorithm, uint64_t seed) {
    ZAV_TRY(check_algorithm(algorithm));
    const std::mt19937_64 engine = ZAV_TRY(seeded_engine(seed));
    *generator = new zavml_rng_t{engine, {}};
    return nullptr;
}

// Drops a normal value kept from an earlier draw, so the next one depends on the engine alone. The
// engine itself goes on from where it is.
zavkl_error_t* zavml_rng_gauss_init(zavml_rng_t* generator, uint32_t algorithm) {
    ZAV_TRY(check_algorithm(algorithm));
    generator->normal.reset();
    return nullptr;
}

void zavml_rng_free(zavml_rng_t* generator) {
    delete generator;
}

// Takes as many bits as a double holds, so nothing is rounded up to 1.
double zavml_rng_uniform(zavml_rng_t* generator) {
    // With 53 digits, the shift by 11 keeps the upper bits of the word, and the unit is 2^-53. The
    // largest result is 1 - 2^-53.
    constexpr int kBits = std::numeric_limits<double>::digits;
    constexpr double kUnit = 1.0 / (uint64_t{1} << kBits);
    return static_cast<double>(generator->engine() >> (std::mt19937_64::word_size - kBits)) * kUnit;
}

// A draw of 0 gives exactly min. Rounding can still yield max, although the draw stays below 1.
double zavml_rng_uniform_scale(zavml_rng_t* generator, double min, double max) {
    return std::lerp(min, max, zavml_rng_uniform(generator));
}

// The stored distribution keeps mean 0 and deviation 1, so sigma may differ from call to call.
double zavml_rng_gauss(zavml_rng_t* generator, double sigma) {
    return sigma * generator->normal(generator->engine);
}
