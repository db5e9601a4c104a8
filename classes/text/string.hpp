// The data of a String.
#pragma once

#include <zav/string.h>

#include <string_view>

#include "engine/objects/object.hpp"

namespace zav {

// The record lies in the object's block, behind the pointer to it that C code expects there.
class StringData {
public:
    StringData() = default;
    StringData(const StringData&) = delete;
    ~StringData() { reset(); }

    std::string_view view() const { return {record_.buf, record_.length}; }
    const char* c_str() const { return record_.buf; }

    // The text may be this String's own.
    void append(std::string_view text);
    void reset();

private:
    static inline char no_text_[1] = "";

    [[maybe_unused]] zav_string_t* cell_ = &record_;
    zav_string_t record_{no_text_, 1, 0};
};

struct String {
    using Data = StringData;
    static constexpr uint32_t kType = ZAV_DTYPE_STRING;
    static zavkl_obj_t* klass() { return ZavStringClass; }
};

}  // namespace zav
