// What vectors and matrices share. Their data is a cell that owns one record of the numerics library.
//
// New contents are built in a cell of their own and then moved into the object. A failure so leaves the
// object as it was, and no script runs while a pointer to elements is in use.
#pragma once

#include <zavml/vector.h>

#include "engine/native/call.hpp"

namespace zav {

template <typename Record, auto free_record>
struct RecordCell {
    RecordCell() = default;
    RecordCell(RecordCell&& other) noexcept : record(std::exchange(other.record, nullptr)) {}
    RecordCell& operator=(RecordCell&& other) noexcept {
        std::swap(record, other.record);
        return *this;
    }
    ~RecordCell() { free_record(record); }

    Record* record = nullptr;  // null while the container holds nothing
};

inline bool is_index(int64_t index, size_t size) {
    return static_cast<uint64_t>(index) < size;
}

// The word for the element type in an inspect text.
const char* element_type_name(uint32_t type);

// Gives a container new contents.
template <typename T>
Error replace_contents(zavkl_obj_t* object, Result<typename T::Data> built) {
    typename T::Data contents = ZAV_TRY(std::move(built));
    *ZAV_TRY(require<T>(object)) = std::move(contents);
    changed(object);
    return {};
}

// A new instance with these contents. Its "init" may be a script's, and have given it listeners.
template <typename T>
Result<Value> make_container(zavkl_obj_t* klass, Result<typename T::Data> built) {
    typename T::Data contents = ZAV_TRY(std::move(built).wrap(T::kCannotSet));
    Value instance = ZAV_TRY(instantiate(klass));
    ZAV_TRY(replace_contents<T>(instance.object(), std::move(contents)), T::kCannotSet);
    return instance;
}

// Runs the "init" above `klass`, if there is one, with the call's arguments. That attaches the cell.
Error init_superclass(Call& call, zavkl_obj_t* klass);

}  // namespace zav
