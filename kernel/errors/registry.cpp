// The text of every error code, and the malfunction handler: the state that the error mutex guards.
#include "kernel/errors/registry.hpp"

#include <apr_strings.h>
#include <apr_tables.h>

#include <cstdlib>
#include <span>
#include <zavxx/mutex.hpp>

using namespace zav;

namespace {

// Turns an error code into text and decides what happens when an error cannot be returned to a
// caller. Codes below ZAVKL_ERROR_REGISTERED_BASE are looked up in a constant table; codes from
// the base upward index a growing array of texts that register and deregister change at run time.
// start_error_registry has to run before the run-time codes or the mutex are used, since it
// creates both in one pool. stop_error_registry ends that period. The malfunction handler has a
// default from the start, so it can be called before the registry exists.
struct Message {
    int32_t code;
    const char* text;
};

// error_code_text searches this in order, so the order has no meaning and the first entry with a
// code wins. An entry whose code is at or above ZAVKL_ERROR_REGISTERED_BASE would never be found,
// because such codes take the other branch.
constexpr Message zavkl_error_messages[] = {
    {ZAVKL_EC_WARNING, "Warning"},
    {ZAVKL_EC_NOT_INITIALIZED, "ZAVKL has not been initialized."},
    {ZAVKL_EC_MEM_COUNT, "Incorrect number of elements"},
    {ZAVKL_EC_MEM_ELEMENT_SIZE, "Incorrect element size"},
    {ZAVKL_EC_MEM_ALLOC, "Failed to allocate memory"},
    {ZAVKL_EC_MEM_REALLOC, "Failed to allocate memory"},
    {ZAVKL_EC_MEM_SIZE, "Incorrect memory size"},
    {ZAVKL_EC_ASSERTION, "Assertion failure"},
    {ZAVKL_EC_IO_OPEN, "IO stream cannot be opened."},
    {ZAVKL_EC_IO_READ, "Cannot read IO stream."},
    {ZAVKL_EC_IO_WRITE, "Cannot write to IO stream."},
    {ZAVKL_EC_IO_SEEK, "Cannot seek IO stream."},
    {ZAVKL_EC_IO_NOT_OPENED, "The IO stream is not opened."},
    {ZAVKL_EC_IO_UNKNOWN_URI, "Unknown URI."},
    {ZAVKL_EC_IO_EOF, "End of file found."},
    {ZAVKL_EC_IO_NOT_APPLICABLE, "The call is not implemented of applicable for such IO type."},
    {ZAVKL_EC_IO_NOT_INITIALIZED, "The IO stream is not initialized."},
    {ZAVKL_EC_DL_INSERT, "DL insertion error: invalid pointer."},
    {ZAVKL_EC_DL_EXCHANGE, "DL exchange error: invalid pointer."},
    {ZAVKL_EC_DL_UPDATE_SIZE, "Incorrect size of updated DL object."},
    {ZAVKL_EC_STRTOK_SEPARATORS, "Error in strtok: incorrect number of separators."},
    {ZAVKL_EC_STRTOK_NO_DATA, "Error in strtok: there are no data."},
    {ZAVKL_EC_STR_TO_INTEGER, "Error converting string to integer."},
    {ZAVKL_EC_STR_TO_DOUBLE, "Error converting string to double."},
    {ZAVKL_EC_HEX_NO_DIGITS, "No characters matched when scanning Hex number."},
    {ZAVKL_EC_HEX_TOO_BIG, "Hex number is too big."},
    {ZAVKL_EC_BUFFER_TOO_SMALL, "Buffer is too small."},
    {ZAVKL_EC_TRIE_ASSERT_1, "Assert 1."},
    {ZAVKL_EC_TRIE_ASSERT_2, "Assert 2."},
    {ZAVKL_EC_TRIE_EXISTS, "Subtrie already exists."},
    {ZAVKL_EC_TRIE_NULL_NODE, "Can't delete NULL node in trie."},
    {ZAVKL_EC_TRIE_KEY_MISMATCH, "Keys of leafs do not match."},
    {ZAVKL_EC_TRIE_NO_LEAF, "No leaf with such key."},
    {ZAVKL_EC_TRIE_WRONG_KEY, "Wrong key of leaf."},
    {ZAVKL_EC_TRIE_LEAF_COUNT, "Wrong number of leafs."},
    {ZAVKL_EC_TRIE_DELETE_1, "Catastrophe in delete_node 1."},
    {ZAVKL_EC_TRIE_DELETE_2, "Catastrophe in delete_node 2."},
    {ZAVKL_EC_TRIE_DELETE_3, "Catastrophe in delete_node 3."},
    {ZAVKL_EC_TRIE_NODE_TYPE, "Incorrect node type in trie."},
    {ZAVKL_EC_SIGNAL_NUMBER, "Invalid signal number."},
    {ZAVKL_EC_TYPE_NAME_EXISTS, "The name(s) of type is(are) already registered."},
    {ZAVKL_EC_CHILD_NAME_EXISTS, "There is already a child with such name."},
    {ZAVKL_EC_SIGNAL_NAME_EXISTS, "There is already registered signal with such name."},
    {ZAVKL_EC_SIGNAL_NOT_FOUND, "Signal not found."},
    {ZAVKL_EC_SIGNAL_EXISTS, "Signal already exists."},
    {ZAVKL_EC_SIGNAL_BUSY, "Signal is busy."},
    {ZAVKL_EC_SIGNAL_ACTION, "Unknown signal action."},
    {ZAVKL_EC_TREE_INSERT, "Tree insertion error: invalid pointer."},
    {ZAVKL_EC_CONSOLE_DIMENSIONS, "Can't determine console dimensions."},
    {ZAVKL_EC_CONSOLE_READ, "Can't read character."},
    {ZAVKL_EC_CONSOLE_CHARACTER, "Error in character read."},
    {ZAVKL_EC_CONSOLE_HALTED, "Characters reading halted by user."},
    {ZAVKL_EC_SLLIST_ALLOC, "Can't allocate memory for sllist node."},
    {ZAVKL_EC_TIFF_NOT_TIFF, "Not TIFF image."},
    {ZAVKL_EC_TIFF_TAG, "Invalid TIFF tag."},
    {ZAVKL_EC_IMAGE_STRUCTURE, "Invalid image structure."},
    {ZAVKL_EC_IMAGE_INCOMPLETE, "The data is not complete."},
    {ZAVKL_EC_IMAGE_TYPE, "Image type is unknown."},
    {ZAVKL_EC_CPUID_UNSUPPORTED, "CPUID is not supported."},
    {ZAVKL_EC_CPU_THREAD_LEVEL, "Thread Level was not reported by Leaf 0xB"},
    {ZAVKL_EC_CPUID_RESTRICTED, "CPUID function is restricted (probably in BIOS)"},
    {ZAVKL_EC_CPU_AFFINITY, "Problem with affinity mask."},
    {ZAVKL_EC_CPU_BIND, "Bind context failed."},
    {ZAVKL_EC_CPU_TOPOLOGY, "Internal error in CPU topology detection."},
    {ZAVKL_EC_UNKNOWN, "Unknown error."},
    {ZAVKL_EC_BITARR_SIZE, "Invalid size of bit array"},
};

// Passes the chain to the standard handler first, so that it is handled before the process ends,
// and clears what that returns. std::abort does not return, so neither does this handler.
void zavkl_error_default_malfunction(zavkl_error_t* chain) {
    zavkl_error_clear(zavkl_error_handle(chain, zavkl_error_stdhandler, nullptr));
    std::abort();
}

apr_array_header_t* registered = nullptr;  // slot i holds the text of code base + i, or null when free
apr_thread_mutex_t* mutex = nullptr;
zavkl_malfunction_fn malfunction_handler = zavkl_error_default_malfunction;

// A fresh view on each call. apr_array_push may move the elements when the array grows, so a span
// or a slot pointer must not be kept across a push.
std::span<const char*> slots() {
    return {reinterpret_cast<const char**>(registered->elts), static_cast<size_t>(registered->nelts)};
}

// Null means that the code was never handed out; a pointer to a null text means that its slot is
// free. With two slots in the array, base + 1 gives the second slot and base + 2 gives null.
const char** slot_of(int32_t code) {
    if (code < ZAVKL_ERROR_REGISTERED_BASE) return nullptr;
    // The test above keeps the difference from being negative, which as a size_t would turn into a
    // huge index.
    const size_t index = code - ZAVKL_ERROR_REGISTERED_BASE;
    return index < slots().size() ? &slots()[index] : nullptr;
}

}  // namespace

// The pool has to live until stop_error_registry has run: the array, the mutex and the copied
// texts all lie in it. The 32 is a starting capacity and not a limit, as the array grows on a
// push.
bool zav::start_error_registry(apr_pool_t* pool) {
    registered = apr_array_make(pool, 32, sizeof(const char*));
    return apr_thread_mutex_create(&mutex, APR_THREAD_MUTEX_DEFAULT, pool) == APR_SUCCESS;
}

void zav::stop_error_registry() {
    // The mutex is destroyed while its pointer is still set. A failure goes to the malfunction
    // handler, since this function has no way to return an error.
    if (Error error = check_apr(apr_thread_mutex_destroy(mutex))) {
        malfunction(error.wrap("Cannot correctly terminate ZavKL error system."));
    }
    mutex = nullptr;
    registered = nullptr;
}

// A code from the base upward always gives a text, if need be "Unregistered error", while an
// unknown code below it gives null, so callers must test for null. Codes of the first kind need a
// started registry, as slot_of reads the array.
const char* zav::error_code_text(int32_t code) {
    if (code >= ZAVKL_ERROR_REGISTERED_BASE) {
        const char** slot = slot_of(code);
        return slot && *slot ? *slot : "Unregistered error";
    }
    for (const Message& message : zavkl_error_messages) {
        if (message.code == code) return message.text;
    }
    return nullptr;
}

zavkl_error_t* zavkl_error_register(int32_t* code, const char* text) {
    Lock lock("Cannot register error type.");
    lock.acquire_or_malfunction(mutex);

    // Takes the first free slot, so the code of a deregistered error is given out again. With
    // slots 0, 1 and 2 filled and 1 then freed, the next registration gets base + 1, not base + 3.
    size_t index = 0;
    while (index < slots().size() && slots()[index]) ++index;
    // The push only makes room; the slot it adds is filled by the next statement, under the same
    // lock.
    if (index == slots().size()) apr_array_push(registered);
    // The text is copied, so the caller may free or change its own. The copy stays in the pool
    // until the pool goes, even after the code is deregistered.
    slots()[index] = apr_pstrdup(registered->pool, text);
    *code = ZAVKL_ERROR_REGISTERED_BASE + static_cast<int32_t>(index);
    return nullptr;
}

zavkl_error_t* zavkl_error_deregister(int32_t code) {
    Lock lock("Cannot deregister error type.");
    ZAV_TRY(lock.acquire(mutex));

    // A code that was never registered, or is already free, changes nothing and still counts as
    // success. The array does not shrink, so the other codes keep their slots.
    if (const char** slot = slot_of(code)) *slot = nullptr;
    return nullptr;
}

void zavkl_error_malfunction(zavkl_error_t* chain) {
    malfunction_handler(chain);
}

zavkl_malfunction_fn zavkl_error_set_malfunction_handler(zavkl_malfunction_fn handler) {
    Lock lock("Cannot set malfunction handler.");
    lock.acquire_or_malfunction(mutex);
    // The old handler is read and replaced under one lock, so two callers of this function cannot
    // both get the same predecessor. The caller can put the returned one back later.
    return std::exchange(malfunction_handler, handler);
}

zavkl_malfunction_fn zavkl_error_get_malfunction_handler(void) {
    return malfunction_handler;
}
