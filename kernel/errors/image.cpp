// Error chains as flat tpl images, one array element for each link from the root cause to the head.
//
// tpl trusts parts of what it loads and ends the process when it is unhappy, so an image is measured
// against its own length before tpl sees it.
#include <tpl.h>
#include <zavkl/util.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <vector>
#include <zavxx/owners.hpp>

using namespace zav;

namespace {

// Words are read from images and fed to the checksum as they lie in memory.
static_assert(std::endian::native == std::endian::little);

constexpr char kLayout[] = "A(iissis)";
constexpr std::string_view kLinkFields = std::string_view(kLayout).substr(2, 6);
constexpr int kLinkArray = 1;  // tpl's index of the "A"

// tpl's magic and its flags: little-endian, strings may be null.
constexpr std::string_view kSignature = "tpl\x02";

// The variables through which tpl packs and unpacks one link.
struct Element {
    int32_t type = 0;
    int32_t code = 0;
    char* message = nullptr;
    char* file = nullptr;
    int32_t line = 0;
    char* func = nullptr;
};

Owned<tpl_node, tpl_free> map_onto(Element& element) {
    return Owned<tpl_node, tpl_free>(tpl_map(const_cast<char*>(kLayout), &element.type, &element.code,
                                             &element.message, &element.file, &element.line, &element.func));
}

class ImageChecker {
public:
    explicit ImageChecker(std::string_view image) : rest_(image) {}

    bool is_well_formed() {
        const size_t length = rest_.size();
        uint32_t stated_length = 0;
        uint32_t links = 0;
        if (!expect(kSignature) || !read(stated_length) || stated_length != length) return false;
        if (!expect({kLayout, sizeof kLayout}) || !read(links)) return false;
        for (; links > 0; --links) {
            if (!skip_link()) return false;
        }
        return rest_.empty();
    }

private:
    bool skip(size_t count) {
        if (count > rest_.size()) return false;
        rest_.remove_prefix(count);
        return true;
    }

    bool expect(std::string_view bytes) { return rest_.starts_with(bytes) && skip(bytes.size()); }

    bool read(uint32_t& word) {
        rest_.copy(reinterpret_cast<char*>(&word), sizeof word);
        return skip(sizeof word);
    }

    // A string is a word that counts its bytes and a NUL that is not stored, or 0 for null.
    bool skip_link() {
        for (const char field : kLinkFields) {
            uint32_t word = 0;
            if (!read(word) || (field == 's' && word > 0 && !skip(word - 1))) return false;
        }
        return true;
    }

    std::string_view rest_;
};

}  // namespace

void zavkl_error_serialize(const zavkl_error_t* chain, void** image, size_t* length) {
    *image = nullptr;
    *length = 0;
    std::vector<const zavkl_error_t*> links;
    for (; chain; chain = chain->cause) links.push_back(chain);
    std::ranges::reverse(links);

    Element element;
    const auto map = map_onto(element);
    for (const zavkl_error_t* link : links) {
        element = {static_cast<int32_t>(link->type), link->code, const_cast<char*>(link->message),
                   const_cast<char*>(link->file),    link->line, const_cast<char*>(link->func)};
        tpl_pack(map.get(), kLinkArray);
    }
    tpl_dump(map.get(), TPL_MEM, image, length);
}

void zavkl_error_deserialize(zavkl_error_t** chain, const void* image, size_t length) {
    *chain = nullptr;
    if (!image || !ImageChecker({static_cast<const char*>(image), length}).is_well_formed()) return;

    Element element;
    const auto map = map_onto(element);
    if (tpl_load(map.get(), TPL_MEM, image, length) != 0) return;
    while (tpl_unpack(map.get(), kLinkArray) > 0) {
        const Malloced<char> message(element.message), file(element.file), func(element.func);
        *chain = zavkl_error_create_i(element.type, element.code, element.line, file.get(), func.get(),
                                      *chain, message.get());
    }
}

uint16_t zavkl_error_crc16(const zavkl_error_t* chain) {
    uint16_t crc = 0;
    for (; chain; chain = chain->cause) {
        const int32_t numbers[] = {static_cast<int32_t>(chain->type), chain->code, chain->line};
        crc = zavkl_util_crc16(crc, numbers, sizeof numbers);
        for (const char* text : {chain->message, chain->file, chain->func}) {
            if (text) crc = zavkl_util_crc16(crc, text, std::strlen(text));
        }
    }
    return crc;
}
