// BitArray: a kernel bit array as a script object. An empty one has no kernel array at all.

#include <zav/bitarray.h>
#include <zavkl/mem.h>

#include <zavxx/owners.hpp>
#include <zavxx/text.hpp>

#include "engine/native/call.hpp"

// Lets scripts build, read, change and combine arrays of bits kept in kernel memory. Each object
// owns one kernel array, or a null pointer when it is empty; the methods read through bits_of,
// which replaces that null with a shared zero-length array. "|" and "&" hand a fresh array to a
// new object, while "[]=" writes into the receiver's own. C code can wrap an array of its own or
// borrow an object's.
zavkl_obj_t* ZavBitArrayClass;

using namespace zav;

namespace {

using Bits = Owned<zavkl_bitarr_t, zavkl_bitarr_free>;
static_assert(sizeof(Bits) == sizeof(zavkl_bitarr_t*), "C code reads the data as a pointer.");

struct BitArray {
    using Data = Bits;
    static constexpr uint32_t kType = ZAV_DTYPE_BITARRAY;
    static zavkl_obj_t* klass() { return ZavBitArrayClass; }
};

// The static array has nbits zero by initialization, and its words point at a real zero word. All
// empty objects share it, so nothing may write to it; store_bit refuses a zero length before it
// touches a word.
const zavkl_bitarr_t* or_empty(const Bits& bits) {
    static uint64_t no_word = 0;
    static constexpr zavkl_bitarr_t kEmpty = {.words = &no_word};
    return bits ? bits.get() : &kEmpty;
}

Result<const zavkl_bitarr_t*> bits_of(Call& call) {
    return or_empty(*ZAV_TRY(call.receiver<BitArray>()));
}

// Takes the bits only if it succeeds.
Result<Value> adopt(zavkl_bitarr_t* bits) {
    Value array = ZAV_TRY(instantiate(ZavBitArrayClass));
    ZAV_TRY(require<BitArray>(array.object()))->reset(bits);
    return array;
}

// A "0" or "1" for each bit, and a NUL.
Result<Malloced<char>> digits_of(const zavkl_bitarr_t* bits) {
    void* block = nullptr;
    // The extra byte for the NUL also keeps the request above zero when there are no bits.
    ZAV_TRY(zavkl_mem_malloc(bits->nbits + 1, &block));
    Malloced<char> digits(static_cast<char*>(block));
    zavkl_bitarr_tostr(bits, digits.get(), bits->nbits + 1, '1', '0');
    return digits;
}

Error init_bits(Call& call) {
    // Attached before the arguments are looked at, so a call without any leaves a null owner,
    // which is the empty array.
    Bits* bits = ZAV_TRY(attach<BitArray>(call.self().object()));
    if (call.count() == 0) return {};
    if (call.count() > 1) return fail(ZavNumArgIncorrectEC, "Expecting zero or one argument.");
    const int64_t* size = call.last_argument<Integer>();
    if (!size) return fail(ZavArgTypeIncorrectEC, "Argument must be integer.");
    if (*size <= 0) return fail(ZavNumericInvArgEC, "Integer argument cannot be <= 0");
    zavkl_bitarr_t* created = nullptr;
    ZAV_TRY(zavkl_bitarr_resize(&created, *size));
    bits->reset(created);
    return {};
}

Error to_text(Call& call) {
    const zavkl_bitarr_t* bits = ZAV_TRY(bits_of(call));
    const Malloced<char> digits = ZAV_TRY(digits_of(bits));
    return call.answer_text({digits.get(), bits->nbits});
}

Error print_lines(Call& call) {
    static constexpr zav_argdef_t kArguments[] = {{"line", {ZAV_DTYPE_INTEGER}}};
    const auto [line] = ZAV_TRY(call.match(kArguments));
    const zavkl_bitarr_t* bits = ZAV_TRY(bits_of(call));
    // Without a length, the whole text fits the first line. A length below 1 is refused because
    // the loop steps by it, and zero would never end. With 10 bits and a length of 4 the lines
    // hold 4, 4 and 2 digits; an empty array prints nothing, not even a newline.
    const int64_t length = line ? *line->as<Integer>() : INT64_MAX;
    if (length < 1) return failf(ZavArgTypeIncorrectEC, "Invalid line length %ld.", length);

    const Malloced<char> digits = ZAV_TRY(digits_of(bits));
    const std::string_view text(digits.get(), bits->nbits);
    for (size_t start = 0; start < text.size(); start += length) {
        print(text.substr(start, length));
        print("\n");
    }
    return call.answer_nil();
}

Error inspect(Call& call) {
    Text text;
    text.appendf("<Bit array: size=%lu>", ZAV_TRY(bits_of(call))->nbits);
    return call.answer_text(text.view());
}

Error size(Call& call) {
    return call.answer<Integer>(ZAV_TRY(bits_of(call))->nbits);
}

template <auto count_bits>
Error count(Call& call) {
    return call.answer<Integer>(count_bits(ZAV_TRY(bits_of(call))));
}

template <auto operation>
Error combine(Call& call) {
    const zavkl_bitarr_t* left = ZAV_TRY(bits_of(call));
    const Bits* right = ZAV_TRY(call.operand())->template as<BitArray>();
    if (!right) return fail(ZavArgTypeIncorrectEC, "Expecting bit array as the input parameter.");
    zavkl_bitarr_t* combined = nullptr;
    // Two empty operands skip the operation, and the null result becomes an empty array. If only
    // one is empty, the operation gets the shared zero-length array in its place.
    if (left->nbits > 0 || *right) ZAV_TRY(operation(left, or_empty(*right), &combined));
    return call.answer(make<BitArray>(Bits(combined)).wrap("Cannot create bitarray."));
}

// Returns the argument that gave the bit its value.
Result<Value> store_bit(Call& call, const zavkl_bitarr_t& bits) {
    static constexpr zav_argdef_t kArguments[] = {{nullptr, {ZAV_DTYPE_INTEGER}, ZAV_ARG_REQUIRED},
                                                  {nullptr, {ZAV_DTYPE_INTEGER}, ZAV_ARG_REQUIRED}};
    const auto [position, value] = ZAV_TRY(call.match(kArguments));
    const int64_t index = *position->as<Integer>();
    // Must come before the range check, whose message subtracts 1 from the unsigned size and would
    // wrap at zero.
    if (bits.nbits == 0) return fail(ZavOutOfRangeEC, "Bitarray has zero length.");
    if (index < 0 || std::cmp_greater_equal(index, bits.nbits)) {
        return failf(ZavOutOfRangeEC, "Index '%ld' is out of range [0,%lu].", index, bits.nbits - 1);
    }
    // With 64-bit words, index 70 lands in word 1 at bit 6, so the mask is 64. Any nonzero value
    // sets the bit, and only 0 clears it.
    uint64_t& word = bits.words[index / ZAVKL_BITARR_WORD_BITS];
    const uint64_t bit = uint64_t{1} << (index % ZAVKL_BITARR_WORD_BITS);
    word = *value->as<Integer>() != 0 ? word | bit : word & ~bit;
    changed(call.self().object());
    return std::move(*value);
}

Error set_element(Call& call) {
    return call.answer(store_bit(call, *ZAV_TRY(bits_of(call))).wrap("Cannot set bitarray element."));
}

constexpr Method kMethods[] = {
    {"init", init_bits, kLifecycle},
    {"fini", fini<BitArray>, kLifecycle},
    {"to_s", to_text},
    {"print", print_lines},
    {"inspect", inspect},
    {"size", size},
    {"num_set", count<zavkl_bitarr_num_bits_set>},
    {"num_cleared", count<zavkl_bitarr_num_bits_cleared>},
    {"|", combine<zavkl_bitarr_or>},
    {"&", combine<zavkl_bitarr_and>},
    {"[]=", set_element},
};

}  // namespace

zavkl_error_t* zav_bitarr_engine_init(apr_pool_t*) {
    constexpr const char* kContext = "Cannot initialize BitArray class.";
    ZAV_TRY(register_type(BitArray::kType, "bitarray"), kContext);
    return define_class(&ZavBitArrayClass, "BitArray", ZavObjectClass, kMethods).wrap(kContext);
}

zavkl_error_t* zav_bitarr_instance_create_zavkl(zavkl_obj_t** out, zavkl_bitarr_t* bits, uint32_t flags,
                                                zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    return Creation(out, flags, parser, pool).deliver(adopt(bits)).wrap("Cannot create bitarray.");
}

// The pointer is borrowed, as the object still owns the array. It is null for an empty one, since
// or_empty is not applied here, and `*out` is left alone on failure.
zavkl_error_t* zav_bitarr_get_zavkldata(zavkl_obj_t* object, zavkl_bitarr_t** out) {
    *out = ZAV_TRY(require<BitArray>(object), "Cannot get data from bitarray.")->get();
    return nullptr;
}
