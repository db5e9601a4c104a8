#include "engine/objects/name.hpp"

#include <deque>
#include <zavxx/ordered_map.hpp>

namespace zav {
namespace {

struct Names {
    std::deque<NameRecord> records;  // a deque never moves them
    OrderedMap<std::string_view, Name> by_text;
};

Names& names() {
    static Names instance;
    return instance;
}

}  // namespace

Name find_name(std::string_view text) {
    const Name* found = names().by_text.find(text);
    return found ? *found : nullptr;
}

Name intern(std::string_view text) {
    if (Name known = find_name(text)) return known;
    auto& [records, by_text] = names();
    const Name name =
        &records.emplace_back(NameRecord{uint64_t{1} << records.size() % 64, std::string(text)});
    by_text.insert(name->text, name);
    return name;
}

Name reader_name(Name attribute) {
    return intern('=' + attribute->text);
}

Name writer_name(Name attribute) {
    return intern(attribute->text + '=');
}

}  // namespace zav
