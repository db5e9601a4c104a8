// A hash table that remembers the order of insertion, over uthash.
#pragma once

#include <cstdlib>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

// By default uthash ends the process with the status -1 when memory runs out.
#include <uthash.h>

namespace zav {

// Keys are pointers or string views; the text of a view must outlive its entry. Entries never move, and
// only erasing an entry invalidates an iterator that stands on it.
template <typename Key, typename Mapped>
class OrderedMap {
public:
    struct Item {
        const Key key;
        Mapped value;
        UT_hash_handle hh;
    };

    class Iterator {
    public:
        explicit Iterator(Item* item) : item_(item) {}
        Item& operator*() const { return *item_; }
        Item* operator->() const { return item_; }
        void operator++() { item_ = static_cast<Item*>(item_->hh.next); }
        bool operator==(const Iterator&) const = default;

    private:
        Item* item_;
    };

    OrderedMap() = default;
    OrderedMap(const OrderedMap&) = delete;
    ~OrderedMap() { clear(); }

    Iterator begin() const { return Iterator(head_); }
    Iterator end() const { return Iterator(nullptr); }
    bool empty() const { return !head_; }
    unsigned size() const { return HASH_COUNT(head_); }

    Mapped* find(Key key) const {
        Item* item = find_item(key);
        return item ? &item->value : nullptr;
    }

    // The key must be new to the table.
    Mapped& insert(Key key, Mapped value) {
        Item* item = new Item{key, std::move(value), {}};
        const std::string_view bytes = bytes_of(item->key);
        HASH_ADD_KEYPTR(hh, head_, bytes.data(), bytes.size(), item);
        return item->value;
    }

    Mapped& find_or_insert(Key key) {
        Mapped* found = find(key);
        return found ? *found : insert(key, Mapped{});
    }

    void erase(Key key) {
        if (Item* item = find_item(key)) remove(item);
    }

    void clear() {
        while (head_) remove(head_);
    }

private:
    static std::string_view bytes_of(const Key& key) {
        if constexpr (std::is_pointer_v<Key>) {
            return {reinterpret_cast<const char*>(&key), sizeof key};
        } else {
            return key;
        }
    }

    Item* find_item(const Key& key) const {
        const std::string_view bytes = bytes_of(key);
        Item* item = nullptr;
        HASH_FIND(hh, head_, bytes.data(), bytes.size(), item);
        return item;
    }

    void remove(Item* item) {
        HASH_DELETE(hh, head_, item);
        delete item;
    }

    Item* head_ = nullptr;
};

}  // namespace zav
