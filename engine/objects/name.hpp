// Interned names. Equal texts give the same pointer, so tables and caches compare addresses. A name
// lasts as long as the process, and may therefore be kept in a static variable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zav {

struct NameRecord {
    uint64_t bit;  // one of 64, dealt out in turn; lets a table rule the name out without searching
    std::string text;

    const char* c_str() const { return text.c_str(); }
};

using Name = const NameRecord*;

Name intern(std::string_view text);

// Null for a text that was never interned, which no table can hold.
Name find_name(std::string_view text);

// "=x" and "x=": the methods behind the attribute x.
Name reader_name(Name attribute);
Name writer_name(Name attribute);

}  // namespace zav
