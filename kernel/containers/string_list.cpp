// Lists of strings in pools, and splitting one such list into the tokens of another.

#include <apr_strings.h>
#include <zavkl/strlist.h>

#include <zavxx/text.hpp>

#include "kernel/containers/nodes.hpp"

using namespace zav;

namespace {

using Node = zavkl_dl_node_t;

constexpr char kQuote = '"';

char* string_of(const Node* node) {
    return static_cast<char*>(element_of(node));
}

// Fills a list anew, in constant time for each string. The old nodes stay readable in their pool.
class Refill {
public:
    Refill(zavkl_strlist_t* list, apr_pool_t* pool) : list_(list), pool_(pool) { zavkl_strlist_clear(list); }

    Error add(std::string_view string) {
        char* copy = apr_pstrmemdup(pool_, string.data(), string.size());
        return zavkl_dl_append(last_ ? &last_ : &list_->list, 0, copy, &last_, pool_);
    }

private:
    zavkl_strlist_t* list_;
    apr_pool_t* pool_;
    Node* last_ = nullptr;
};

Error split(std::string_view text, std::string_view separators, Refill tokens) {
    for (size_t start = 0; (start = text.find_first_not_of(separators, start)) != text.npos;) {
        const bool quoted = text[start] == kQuote;
        if (quoted) ++start;
        const size_t end =
            std::min(quoted ? text.find(kQuote, start) : text.find_first_of(separators, start), text.size());
        if (end > start) ZAV_TRY(tokens.add(text.substr(start, end - start)));
        start = end + 1;
    }
    return {};
}

}  // namespace

zavkl_error_t* zavkl_strlist_create(zavkl_strlist_t** list, apr_pool_t* pool) {
    *list = pool_new<zavkl_strlist_t>(pool);
    return nullptr;
}

void zavkl_strlist_destroy(zavkl_strlist_t* list) {
    zavkl_strlist_clear(list);
}

void zavkl_strlist_clear(zavkl_strlist_t* list) {
    zavkl_dl_destroy(&list->list);
}

zavkl_error_t* zavkl_strlist_addfirst(zavkl_strlist_t* list, const char* string, apr_pool_t* pool) {
    return zavkl_dl_prepend(&list->list, 0, apr_pstrdup(pool, string), nullptr, pool);
}

zavkl_error_t* zavkl_strlist_addlast(zavkl_strlist_t* list, const char* string, apr_pool_t* pool) {
    return zavkl_dl_append(&list->list, 0, apr_pstrdup(pool, string), nullptr, pool);
}

char* zavkl_strlist_getn(const zavkl_strlist_t* list, int32_t n) {
    return n < 0 ? nullptr : string_of(zavkl_dl_get_n(list->list, n));
}

int32_t zavkl_strlist_nelts(const zavkl_strlist_t* list) {
    return static_cast<int32_t>(zavkl_dl_count(list->list));
}

int zavkl_strlist_is_exists(const zavkl_strlist_t* list, const char* string) {
    const std::string_view wanted = string;
    return find_node<Node>(onwards(first_of(list->list)),
                           [&](Node* node) { return string_of(node) == wanted; }) != nullptr;
}

zavkl_error_t* zavkl_strlist_copy(zavkl_strlist_t* destination, const zavkl_strlist_t* source,
                                  apr_pool_t* pool) {
    const Node* node = first_of(source->list);
    if (!node) return nullptr;
    for (Refill copy(destination, pool); node; node = node->next)
        ZAV_TRY(copy.add(string_of(node)), "Cannot copy list of strings.");
    return nullptr;
}

zavkl_error_t* zavkl_strlist_tokenize(const zavkl_strlist_t* source, zavkl_strlist_t* destination,
                                      const char* separators, apr_pool_t* pool) {
    if (!*separators)
        return failf(ZAVKL_EC_STRTOK_SEPARATORS, "Cannot tokenize string: incorrect number of tokens [%d].",
                     0);
    if (!source->list) return fail(ZAVKL_EC_STRTOK_NO_DATA);
    Text text;
    for (const Node* node = first_of(source->list); node; node = node->next) text.append(string_of(node));
    return split(text.view(), separators, Refill(destination, pool)).wrap("Failed to tokenize strings.");
}
