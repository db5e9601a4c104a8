// Math::Random: a generator of the numerics library as a script object.

#include <zav/math.h>
#include <zav/random.h>
#include <zavml/random.h>

#include <algorithm>
#include <zavxx/owners.hpp>

#include "engine/native/call.hpp"

// Wraps one numerics-library generator in each script object and draws uniform and Gaussian
// numbers from it. The script methods parse optional Float arguments and then call the same C
// functions that fill arrays for C callers, asking for a single number. Every draw fetches the
// generator from the object first, so "init" must have attached one.
zavkl_obj_t* ZavRandomClass;

using namespace zav;

namespace {

struct Random {
    using Data = Owned<zavml_rng_t, zavml_rng_free>;
    static constexpr uint32_t kType = ZAV_DTYPE_RANDOM;
};

// An object whose "fini" has run has none.
Result<zavml_rng_t*> generator_of(zavkl_obj_t* object) {
    // An object without Random data fails in require(); one whose owner is empty gets past it and
    // is refused below. Callers may therefore use the pointer unchecked.
    if (zavml_rng_t* generator = ZAV_TRY(require<Random>(object))->get()) return generator;
    return wrong_type();
}

// The dereference relies on the argument definitions, which admit nothing but a Float; an omitted
// argument arrives as null.
double float_or(Value* argument, double fallback) {
    return argument ? *argument->as<Float>() : fallback;
}

Error init_generator(Call& call) {
    constexpr uint32_t kDefaultAlgorithm = 0;
    constexpr uint64_t kSeedFromSystem = 0;
    zavml_rng_t* created = nullptr;
    ZAV_TRY(zavml_rng_init(&created, kDefaultAlgorithm, kSeedFromSystem));
    // Owned at once, so that the early return on the next line frees the generator when the
    // Gaussian setup fails.
    Random::Data generator(created);
    ZAV_TRY(zavml_rng_gauss_init(created, kDefaultAlgorithm));
    *ZAV_TRY(attach<Random>(call.self().object())) = std::move(generator);
    return {};
}

Error draw_uniform(Call& call) {
    static constexpr zav_argdef_t kArguments[] = {{"min", {ZAV_DTYPE_FLOAT}}, {"max", {ZAV_DTYPE_FLOAT}}};
    const auto [min, max] = ZAV_TRY(call.match(kArguments));
    double number = 0;
    // Each bound has its own default: with only min = 0.5 given, the range is 0.5 to 1.
    ZAV_TRY(zav_rnd_uniform(call.self().object(), float_or(min, 0), float_or(max, 1), &number, 1));
    return call.answer<Float>(number);
}

Error draw_gauss(Call& call) {
    static constexpr zav_argdef_t kArguments[] = {{"mu", {ZAV_DTYPE_FLOAT}}, {"sigma", {ZAV_DTYPE_FLOAT}}};
    const auto [mu, given_sigma] = ZAV_TRY(call.match(kArguments));
    const double sigma = float_or(given_sigma, 1);
    // Negated so that a NaN is refused along with zero and negative values; sigma <= 0 would let
    // it through.
    if (!(sigma > 0)) return failf(ZavInvalidArgumentEC, "Invalid sigma %f", sigma);
    double number = 0;
    ZAV_TRY(zav_rnd_gauss(call.self().object(), float_or(mu, 0), sigma, &number, 1));
    return call.answer<Float>(number);
}

Error uniform(Call& call) {
    return draw_uniform(call).wrap("Cannot generate random number from uniform distribution.");
}

Error gauss(Call& call) {
    return draw_gauss(call).wrap("Cannot generate random number from Gaussian distribution.");
}

constexpr Method kMethods[] = {
    {"init", init_generator, kLifecycle},
    {"fini", fini<Random>, kLifecycle},
    {"uniform", uniform},
    {"gauss", gauss},
};

}  // namespace

zavkl_error_t* zav_rnd_engine_init(apr_pool_t*) {
    constexpr const char* kContext = "Cannot initialize Random class.";
    ZAV_TRY(register_type(Random::kType, "random"), kContext);
    return define_class(&ZavRandomClass, "Random", ZavObjectClass, kMethods, ZavMathPackage).wrap(kContext);
}

zavkl_error_t* zav_rnd_instance_create(zavkl_obj_t** out, uint32_t flags, zav_parser_t* parser,
                                       apr_pool_t* pool, apr_pool_t*) {
    return Creation(out, flags, parser, pool)
        .deliver(instantiate(ZavRandomClass))
        .wrap("Cannot create random number generator.");
}

zavkl_error_t* zav_rnd_uniform(zavkl_obj_t* random, double min, double max, double* out, uint64_t n) {
    zavml_rng_t* generator = ZAV_TRY(generator_of(random));
    const bool unit_interval = min == 0 && max == 1;
    std::generate_n(out, n, [&] {
        return unit_interval ? zavml_rng_uniform(generator) : zavml_rng_uniform_scale(generator, min, max);
    });
    return nullptr;
}

zavkl_error_t* zav_rnd_gauss(zavkl_obj_t* random, double mu, double sigma, double* out, uint64_t n) {
    zavml_rng_t* generator = ZAV_TRY(generator_of(random));
    // The library draws around zero, so mu is added afterwards: with mu = 10, a draw of -0.5
    // becomes 9.5.
    std::generate_n(out, n, [&] { return mu + zavml_rng_gauss(generator, sigma); });
    return nullptr;
}
