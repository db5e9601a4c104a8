// The C API of an object's own fields, and its debugging text.
#include <zavkl/str.h>

#include <charconv>
#include <cstring>

#include <zavxx/text.hpp>

#include "engine/core/package.hpp"
#include "engine/dispatch/function.hpp"
#include "engine/native/border.hpp"
#include "engine/objects/heap.hpp"

namespace zav {
namespace {

const char* or_undefined(const char* name) {
    return name ? name : "undefined";
}

void describe_slot(Text& text, Object* object, uint32_t type) {
    char piece[80];
    switch (type) {
        case Integer::kType: return text.appendf(" [int: %ld]", *data_of<Integer>(object));
        case Float::kType: return text.appendf(" [double: %e]", *data_of<Float>(object));
        case Class::kType: return text.appendf(" [class: %.69s]", or_undefined(zav_class_get_name(object)));
        case Package::kType: return text.appendf(" [pkg: %.71s]", or_undefined(zav_pkg_get_name(object)));
        case Func::kType:
            zav_func_to_debug_str(object, piece, sizeof piece);
            return text.appendf(" [%s]", piece);
        case ZAV_DTYPE_STRING: {
            Borrowed string(object);
            return text.appendf(" [string: '%.49s']", text_of(string.value()).value().data());
        }
        default:
            if (zav_objdtyp_name(type, piece, 20) > 0) return text.appendf(" [dtype: %s]", piece);
            return text.appendf(" [dtype: %d]", type);
    }
}

}  // namespace

// The text of "%p", written without the format: a call of a function that is no variable's value, such as
// `adder(1)(2)`, is named so each time.
AddressName::AddressName(const zavkl_obj_t* object) {
    if (!object) {
        std::memcpy(text, "(nil)", sizeof "(nil)");
        return;
    }
    text[0] = '0';
    text[1] = 'x';
    *std::to_chars(text + 2, std::end(text) - 1, reinterpret_cast<uintptr_t>(object), 16).ptr = '\0';
}

const char* class_name_of(Object* object) {
    const char* name = living(object->klass) ? zav_class_get_name(object->klass) : nullptr;
    return name ? name : "undefined";
}

}  // namespace zav

using namespace zav;

zavkl_error_t* zav_obj_create(zavkl_obj_t** out, uint32_t id, void* data, uint32_t flags, zavkl_obj_t* klass,
                              zav_parser_t* parser, apr_pool_t* pool) {
    ZAV_TRY(Creation(out, flags, parser, pool).deliver(Value::of(new_object(as_object(klass)))),
            "Cannot create object.");
    return data ? Error(zav_obj_add_data(*out, data, id)).wrap("Cannot create object.") : nullptr;
}

zavkl_error_t* zav_obj_set_class(zavkl_obj_t* handle, zavkl_obj_t* klass) {
    Object* object = as_object(handle);
    if (object->klass == klass) return nullptr;
    if (klass) zav_obj_inc_used(klass);
    if (Object* old = std::exchange(object->klass, as_object(klass))) zav_obj_dec_used(old);
    object->plain = Kind::None;
    if (object->marks & Object::kOwnLookup) ++runtime.epoch;
    return nullptr;
}

zavkl_obj_t* zav_obj_get_class(zavkl_obj_t* object) {
    return living(as_object(object)->klass);
}

uint64_t zav_obj_id(zavkl_obj_t* object) {
    return reinterpret_cast<uint64_t>(expose(as_object(object)));
}

int zav_cnt_if_object(const zavkl_obj_t* object) {
    return object && object->type == ZAV_CNT_OBJECT;
}

int zav_cnt_if_variable(const zavkl_obj_t* object) {
    return object && object->type == ZAV_CNT_VARIABLE;
}

void zav_obj_set_flags(zavkl_obj_t* object, uint32_t bits) {
    as_object(object)->flags |= bits;
}

uint32_t zav_obj_get_flags(zavkl_obj_t* object) {
    return as_object(object)->flags;
}

void zav_obj_clear_flags(zavkl_obj_t* object, uint32_t bits) {
    as_object(object)->flags &= ~bits;
    if (bits & ZAV_OBJ_KEEP) expose(as_object(object));
}

int zav_obj_test_clear_flags(zavkl_obj_t* object, uint32_t bits) {
    if (!(as_object(object)->flags & bits)) return 0;
    zav_obj_clear_flags(object, bits);
    return 1;
}

void zav_obj_to_debug_str(zavkl_obj_t* handle, char* buffer, size_t size) {
    Text text;
    if (!handle) {
        text.append("(null)");
    } else {
        Object* object = as_object(handle);
        if (handle == ZavMainObject) {
            text.append("MainObject");
        } else {
            text.appendf("%p", static_cast<void*>(object));
        }
        if (const char* name = zavkl_obj_get_name(object)) text.appendf(" %.78s", name);
        if (living(object->klass)) text.appendf(" (inst of %.68s)", class_name_of(object));
        for_each_slot(object, [&](const DataSlot& slot) { describe_slot(text, object, slot.type); });
    }
    std::fill_n(buffer, size, '\0');
    zavkl_str_strlcpy(buffer, text.c_str(), size);
}
