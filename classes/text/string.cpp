// The class String.
#include "classes/text/string.hpp"

#include <apr_strings.h>
#include <zav/class.h>
#include <zav/comparable.h>
#include <zav/config.h>
#include <zavkl/escape.h>
#include <zavkl/log.h>
#include <zavkl/str.h>

#include <bit>
#include <cstdio>
#include <cstring>

#include "engine/native/call.hpp"
#include "engine/objects/blocks.hpp"
#include "engine/upcalls.hpp"

zavkl_obj_t* ZavStringClass = nullptr;

namespace zav {
namespace {

constexpr const char* kCannotCreate = "Cannot create string.";

// The recorded capacity grows by just what an append needs. The block behind it doubles, or a long run
// of appends would take quadratic time; above a megabyte the allocator grows blocks by remapping them.
// The block is always the one for the recorded capacity, so the capacity tells where it came from.
constexpr size_t kSmallest = StringData::kShortBlock;

size_t block_size(size_t capacity) {
    constexpr size_t kLargeStep = size_t{1} << 20;
    if (capacity <= 1) return 0;
    if (capacity <= kSmallest) return kSmallest;
    return capacity <= kLargeStep ? std::bit_ceil(capacity)
                                  : (capacity + kLargeStep - 1) / kLargeStep * kLargeStep;
}

// Most texts are short and short-lived: blocks of the two smallest sizes come from free lists, not from
// malloc.
Blocks<kSmallest> short_blocks;
Blocks<2 * kSmallest> double_blocks;

bool is_pooled(size_t size) {
    return size == kSmallest || size == 2 * kSmallest;
}

// A block of a pooled size, and back.
char* take_pooled(size_t size) {
    return static_cast<char*>(size == kSmallest ? short_blocks.take() : double_blocks.take());
}

void give_pooled(char* block, size_t size) {
    if (size == kSmallest) return short_blocks.give(block);
    double_blocks.give(block);
}

// The String whose characters were counted last, so that a loop that appends to a text and asks for its
// length counts each byte once, not the whole text each time. Counting is additive, byte by byte, and an
// append keeps the bytes already counted; whatever else changes a String's record forgets the count.
struct LastCount {
    const StringData* string = nullptr;
    size_t bytes = 0;
    size_t characters = 0;
};
constinit LastCount last_count;

// Copies the bytes without a call when they are few: most texts that are joined or appended are a handful
// of bytes, for which the library's copy costs more in its call than in the copying. Everything is read
// before anything is written.
[[gnu::always_inline]] inline void copy_bytes(char* to, const char* from, size_t size) {
    const auto copy_ends = [&]<typename Word>(Word) {
        Word head;
        Word tail;
        std::memcpy(&head, from, sizeof(Word));
        std::memcpy(&tail, from + size - sizeof(Word), sizeof(Word));
        std::memcpy(to, &head, sizeof(Word));
        std::memcpy(to + size - sizeof(Word), &tail, sizeof(Word));
    };
    if (size > 16) {
        std::memcpy(to, from, size);
    } else if (size >= 8) {
        copy_ends(uint64_t{});
    } else if (size >= 4) {
        copy_ends(uint32_t{});
    } else if (size >= 2) {
        copy_ends(uint16_t{});
    } else if (size == 1) {
        *to = *from;
    }
}

char* checked(void* block) {
    if (!block) {
        malfunction({}, "Cannot allocate memory for string.");
        std::abort();
    }
    return static_cast<char*>(block);
}

// Apart, so that the common case of a reset, a short block, is small enough to be inline in a death.
[[gnu::noinline]] void give_back(char* block, size_t size) {
    if (is_pooled(size)) return give_pooled(block, size);
    std::free(block);
}

// A block of `size` bytes in place of `old`, of `old_size`, with its first `kept` bytes.
char* new_block(char* old, size_t old_size, size_t size, size_t kept) {
    if (!is_pooled(old_size) && !is_pooled(size))
        return checked(std::realloc(old_size ? old : nullptr, size));
    char* block = is_pooled(size) ? take_pooled(size) : checked(std::malloc(size));
    if (old_size == 0) return block;
    std::memcpy(block, old, kept);
    give_back(old, old_size);
    return block;
}

// The block for the capacity, above 1, of a String that has no block yet.
char* first_block(size_t capacity) {
    if (capacity <= kSmallest) return static_cast<char*>(short_blocks.take());
    const size_t size = block_size(capacity);
    return is_pooled(size) ? take_pooled(size) : checked(std::malloc(size));
}

// A script's "init" may change other Strings, so their texts are read only after this.
Result<Value> empty_string() {
    if (runtime.shortcuts) [[likely]] {
        return new_string({});
    }
    Value string = ZAV_TRY(make_empty<String>(), kCannotCreate);
    ZAV_TRY(require<String>(string.object()), kCannotCreate);
    return string;
}

Result<Value> string_of(std::string_view text) {
    if (runtime.shortcuts) [[likely]] {
        return new_string(text);
    }
    Value string = ZAV_TRY(empty_string());
    string.as<String>()->append(text);
    return string;
}

Error answer_joined(Call& call, const StringData& first, const StringData* second) {
    Value string = ZAV_TRY(empty_string());
    string.as<String>()->append(first.view());
    if (second) string.as<String>()->append(second->view());
    return call.answer(std::move(string));
}

Error to_s(Call& call) {
    return call.answer_self();
}

Error inspect(Call& call) {
    const std::string_view text = ZAV_TRY(call.receiver<String>())->view();
    size_t size = 0;
    ZAV_TRY(zavkl_str_escape_unparse(nullptr, &size, text.data(), text.size()));
    std::string quoted(size + 1, '"');
    ZAV_TRY(zavkl_str_escape_unparse(&quoted[1], &size, text.data(), text.size()));
    quoted.back() = '"';
    return call.answer_text(quoted);
}

Error append(Call& call) {
    StringData* string = ZAV_TRY(call.receiver<String>());
    const StringData* other = ZAV_TRY(call.operand())->as<String>();
    if (!other) return wrong_type().wrap("Cannot concatenate strings.");
    string->append(other->view());
    return call.answer_self();
}

Error copy(Call& call) {
    return answer_joined(call, *ZAV_TRY(call.receiver<String>()), nullptr);
}

Error plus(Call& call) {
    const StringData* string = ZAV_TRY(call.receiver<String>());
    const StringData* other = call.last_argument<String>();
    if (!other) return fail(ZavArgTypeIncorrectEC, "Expecting string as an input parameter.");
    return answer_joined(call, *string, other);
}

Error length(Call& call) {
    return call.answer<Integer>(ZAV_TRY(call.receiver<String>())->characters());
}

Error to_i(Call& call) {
    static constexpr zav_argdef_t kArguments[] = {{"base", {ZAV_DTYPE_INTEGER}}};
    const StringData* string = ZAV_TRY(call.receiver<String>());
    const auto [given] = ZAV_TRY(call.match(kArguments));
    const int64_t base = given ? *given->as<Integer>() : 10;
    if (base < 2 || base > 62) {
        return fail(ZavOutOfRangeEC, "Base must be between 2 and 62.").wrap("Cannot convert string to int.");
    }
    int64_t value = 0;
    ZAV_TRY(zavkl_str_base62_to_int64(string->c_str(), nullptr, static_cast<int>(base), &value));
    return call.answer<Integer>(value);
}

Error compare(Call& call) {
    const StringData* string = ZAV_TRY(call.receiver<String>());
    const StringData* other = ZAV_TRY(call.operand())->as<String>();
    if (!other) return call.answer_nil();
    const int order = string->view().compare(other->view());
    return call.answer<Integer>((order > 0) - (order < 0));
}

constexpr Method kMethods[] = {
    {"init", init<String>, kLifecycle},
    {"fini", fini<String>, kLifecycle},
    {"to_s", to_s},
    {"inspect", inspect},
    {"<<", append},
    {"copy", copy},
    {"+", plus},
    {"length", length},
    {"to_i", to_i},
    {"<=>", compare},
};

}  // namespace

// In one piece: the new object, its empty record and the fill that overwrites it.
[[gnu::flatten]] Value new_string(std::string_view text, size_t readable) {
    Object* string = new_object(as_object(String::klass()));
    attach_to_new<String>(string)->fill(text, readable);
    return Value::of(string);
}

namespace {

// The block is taken first, so that nothing is called between the record's making and its filling, which
// `record` does with the new String's data and its block.
template <typename Record>
[[gnu::always_inline]] inline Value short_string(const char* padded, Record record) {
    auto* block = static_cast<char*>(short_blocks.take());
    std::memcpy(block, padded, kSmallest);  // the text, its NUL and the padding: a constant size, no call
    Object* string = new_object(as_object(String::klass()));
    record(*attach_to_new<String>(string), block);
    return Value::of(string);
}

}  // namespace

Value new_short_string(const char* padded, size_t length) {
    return short_string(padded, [length](StringData& data, char* block) {
        data.take_short_block(block, length, length + 2);
    });
}

Value new_short_string(const char* padded, size_t length, size_t capacity) {
    return short_string(padded, [length, capacity](StringData& data, char* block) {
        data.take_short_block(block, length, capacity);
    });
}

void StringData::fill(std::string_view text, size_t readable) {
    if (text.empty()) return;
    // One append of n bytes to the record of a new String, capacity 1, grows it by n + 1.
    const size_t capacity = text.size() + 2;
    if (capacity <= kSmallest) {
        record_.buf = static_cast<char*>(short_blocks.take());
        if (readable >= kSmallest) {
            std::memcpy(record_.buf, text.data(), kSmallest);  // a constant size, which needs no call
        } else {
            copy_bytes(record_.buf, text.data(), text.size());
        }
    } else {
        record_.buf = first_block(capacity);
        std::memcpy(record_.buf, text.data(), text.size());
    }
    record_.buf[text.size()] = '\0';
    record_.capacity = capacity;
    record_.length = text.size();
}

// The recorded capacity grows by most appends, the block behind it by few: the capacity alone changes
// without a call, and a new block is taken apart.
void StringData::append(std::string_view text) {
    if (text.empty()) return;
    if (record_.capacity - record_.length <= text.size()) {
        const size_t capacity = record_.capacity + text.size() + 1;
        if (record_.capacity > 1 && capacity <= block_size(record_.capacity)) {
            record_.capacity = capacity;
        } else {
            text = grow_for(text, capacity);
        }
    }
    copy_bytes(record_.buf + record_.length, text.data(), text.size());
    record_.length += text.size();
    record_.buf[record_.length] = '\0';
}

std::string_view StringData::grow_for(std::string_view text, size_t capacity) {
    const size_t offset = reinterpret_cast<uintptr_t>(text.data()) - reinterpret_cast<uintptr_t>(record_.buf);
    set_capacity(capacity);
    return offset < record_.length ? std::string_view(record_.buf + offset, text.size()) : text;
}

void StringData::append_as_sum(std::string_view text) {
    const size_t capacity = capacity_of_sum(record_.length, text.size());
    if (capacity == 1) return reset();
    set_capacity(capacity);
    copy_bytes(record_.buf + record_.length, text.data(), text.size());
    record_.length += text.size();
    record_.buf[record_.length] = '\0';
}

void StringData::become_sum(std::string_view first, std::string_view second) {
    const size_t capacity = capacity_of_sum(first.size(), second.size());
    if (capacity == 1) return;
    record_.buf = first_block(capacity);
    record_.capacity = capacity;
    copy_bytes(record_.buf, first.data(), first.size());
    copy_bytes(record_.buf + first.size(), second.data(), second.size());
    record_.length = first.size() + second.size();
    record_.buf[record_.length] = '\0';
}

// A new String's capacity after appending each text in turn: an append of n bytes grows it by n + 1 when
// fewer than n + 1 bytes are free.
size_t StringData::capacity_of_sum(size_t first, size_t second) {
    const auto grown = [](size_t capacity, size_t length, size_t appended) {
        return capacity - length < appended + 1 ? capacity + appended + 1 : capacity;
    };
    return grown(grown(1, 0, first), first, second);
}

inline void StringData::set_capacity(size_t capacity) {
    const size_t old_size = block_size(record_.capacity);
    const size_t size = block_size(capacity);
    record_.capacity = capacity;
    if (size != old_size) record_.buf = new_block(record_.buf, old_size, size, record_.length + 1);
}

size_t StringData::characters() const {
    // The same String asked again, unchanged, as a loop asks it, is answered without a look at its bytes.
    if (last_count.string == this && last_count.bytes == record_.length) return last_count.characters;
    if (last_count.string != this || last_count.bytes > record_.length) last_count = {this, 0, 0};
    last_count.characters +=
        zavkl_str_utf8_count(record_.buf + last_count.bytes, record_.length - last_count.bytes);
    last_count.bytes = record_.length;
    return last_count.characters;
}

void StringData::reset() {
    if (last_count.string == this) last_count = {};
    if (record_.capacity > kSmallest) {
        give_back(record_.buf, block_size(record_.capacity));
    } else if (record_.capacity > 1) {
        short_blocks.give(record_.buf);
    }
    record_ = {no_text_, 1, 0};
}

namespace {

// Appending both to an empty String records the same capacity.
[[gnu::noinline]] Result<Value> sum_generally(std::string_view first, std::string_view second) {
    Value string = ZAV_TRY(empty_string());
    string.as<String>()->append(first);
    string.as<String>()->append(second);
    return string;
}

}  // namespace

// In one piece, as new_string() is: the new object, its empty record and the sum that overwrites it.
[[gnu::flatten]] Result<Value> string_sum(std::string_view first, std::string_view second) {
    if (runtime.shortcuts) [[likely]] {
        Object* string = new_object(as_object(String::klass()));
        attach_to_new<String>(string)->become_sum(first, second);
        return Value::of(string);
    }
    return sum_generally(first, second);
}

Result<Value> make_string(std::string_view text) {
    // Only a script's "init" could change a text that belongs to another String.
    if (runtime.shortcuts) [[likely]] {
        return new_string(text);
    }
    return string_of(std::string(text));
}

Result<std::string_view> text_of(Value& string) {
    if (const StringData* data = string.as<String>()) return data->view();
    return wrong_type();
}

}  // namespace zav

using namespace zav;

zavkl_error_t* zav_strc_engine_init(apr_pool_t*) {
    constexpr const char* kContext = "Cannot initialize String class.";
    ZAV_TRY(register_type(String::kType, "string"), kContext);
    return define_class(&ZavStringClass, "String", ZavObjectClass, kMethods).wrap(kContext);
}

zavkl_error_t* zav_strc_engine_init2(apr_pool_t*) {
    return Error(zav_class_append_package(ZavStringClass, ZavComparablePackage))
        .wrap("Cannot initialize String class.");
}

zavkl_error_t* zav_strc_engine_terminate(void) {
    return nullptr;
}

zavkl_error_t* zav_strc_instance_create(zavkl_obj_t** out, const char* text, uint32_t flags,
                                        zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    return Creation(out, flags, parser, pool).deliver(make_string(text ? text : ""));
}

zavkl_error_t* zav_strc_append(zavkl_obj_t* destination, zavkl_obj_t* source) {
    StringData* string = ZAV_TRY(require<String>(destination));
    string->append(ZAV_TRY(require<String>(source))->view());
    return nullptr;
}

zavkl_error_t* zav_strc_append_str(zavkl_obj_t* string, const char* text) {
    ZAV_TRY(require<String>(string))->append(text);
    return nullptr;
}

zavkl_error_t* zav_strc_get_str(zavkl_obj_t* string, const char** out) {
    *out = ZAV_TRY(require<String>(string))->c_str();
    return nullptr;
}

zavkl_error_t* zav_strc_copytostr(zavkl_obj_t* string, char* buffer, size_t size) {
    const std::string_view text = ZAV_TRY(require<String>(string))->view();
    if (!text.empty()) zavkl_str_strlcpy(buffer, text.data(), size);
    return nullptr;
}

zavkl_error_t* zav_strc_duptostr(zavkl_obj_t* string, char** out, apr_pool_t* pool) {
    const std::string_view text = ZAV_TRY(require<String>(string))->view();
    if (!text.empty()) *out = apr_pstrmemdup(pool, text.data(), text.size());
    return nullptr;
}

zavkl_error_t* zav_strc_procraw(zavkl_obj_t* string,
                                zavkl_error_t* (*process)(const char* text, size_t length, void* user),
                                void* user) {
    const std::string_view text = ZAV_TRY(require<String>(string))->view();
    return text.empty() ? nullptr : process(text.data(), text.size(), user);
}

zavkl_error_t* zav_strc_cmp(zavkl_obj_t* a, zavkl_obj_t* b, int* out) {
    constexpr const char* kContext = "Cannot compare strings.";
    const char* first = ZAV_TRY(require<String>(a), kContext)->c_str();
    *out = std::strcmp(first, ZAV_TRY(require<String>(b), kContext)->c_str());
    return nullptr;
}

void zav_strc_sesprint_r(zavkl_obj_t* string, int rank, zav_parser_t* parser) {
    const ParserScope scope(parser);
    print_string(Borrowed(string).value(), rank);
}

void zav_strc_logprint(zavkl_obj_t* string) {
    if (!ZavMainLog) return;
    Result<StringData*> data = require<String>(string);
    if (data.error())
        return zavkl_error_clear(zavkl_error_handle(data.error(), zavkl_log_errhandler, ZavMainLog));
    zavkl_log_printf(ZavMainLog, "%s", data.value()->c_str());
}

void zav_strc_stdprint(zavkl_obj_t* string) {
    Result<StringData*> data = require<String>(string);
    flush_output();
    if (data.error()) return data.error().report();
    std::fputs(data.value()->c_str(), stdout);
}
