// Cyclic redundancy checks over reflected polynomials, a byte at a time from tables built by the compiler.
#include <zavkl/util.h>

#include <array>
#include <climits>
#include <span>

namespace {

template <typename Word, Word polynomial>
constexpr auto kTable = [] {
    std::array<Word, 256> table{};
    for (size_t byte = 0; byte < table.size(); ++byte) {
        Word remainder = byte;
        for (int bit = 0; bit < CHAR_BIT; ++bit)
            remainder = (remainder >> 1) ^ (remainder & 1 ? polynomial : 0);
        table[byte] = remainder;
    }
    return table;
}();

template <typename Word, Word polynomial>
Word advance(Word crc, const void* bytes, size_t length) {
    for (const uint8_t byte : std::span(static_cast<const uint8_t*>(bytes), length)) {
        crc = (crc >> CHAR_BIT) ^ kTable<Word, polynomial>[static_cast<uint8_t>(crc ^ byte)];
    }
    return crc;
}

constexpr uint32_t kIsoHdlc = 0xEDB88320;
constexpr uint16_t kArc = 0xA001;

}  // namespace

uint32_t zavkl_util_crc32(uint32_t crc, const void* bytes, size_t length) {
    return bytes ? ~advance<uint32_t, kIsoHdlc>(~crc, bytes, length) : 0;
}

uint16_t zavkl_util_crc16(uint16_t crc, const void* bytes, size_t length) {
    return bytes ? advance<uint16_t, kArc>(crc, bytes, length) : 0;
}
