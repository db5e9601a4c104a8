// Cells and name tables: where objects keep other values.
//
// A cell that is given a fresh number, nil or boolean keeps it unboxed, and makes the object only when
// somebody asks for one. Until then nobody can know its identity, so nobody can tell the difference.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <type_traits>
#include <vector>

#include "engine/objects/name.hpp"
#include "engine/runtime/runtime.hpp"

namespace zav {

struct Object;
struct Variable;
class Value;

// The order matters: the kinds up to False count as false, those from Object on own something.
enum class Kind : uint8_t { None, Nil, False, True, Integer, Float, Object, List, Error };

// A look at a value that neither boxes nor owns it; good until script code next runs. A plain Integer or
// Float shows as its number whether it is boxed or not.
struct Glimpse {
    Kind kind = Kind::None;
    uint64_t bits = 0;

    static Glimpse of(int64_t number) { return {Kind::Integer, static_cast<uint64_t>(number)}; }
    static Glimpse of(double number) { return {Kind::Float, std::bit_cast<uint64_t>(number)}; }
    static Glimpse of(Object* object);

    int64_t integer() const { return static_cast<int64_t>(bits); }
    double real() const { return std::bit_cast<double>(bits); }
    Object* object() const { return reinterpret_cast<Object*>(bits); }
    bool is_number() const { return kind == Kind::Integer || kind == Kind::Float; }
};

// A place that holds one value or none, and a use count if the value is an object. Cells are plain bytes,
// so that containers can move them; the container calls release() once it is in a sound state again,
// because that can run a script. The functions are defined in value.hpp.
class Cell {
public:
    Cell() = default;

    static Cell hold(Object* object);  // null gives an empty cell
    static Cell take(Value&& value);   // for a value that the caller is done with; avoids a box
    static Cell of_number(Glimpse number) { return Cell(number.kind, number.bits); }

    Value get();       // nothing when empty or dead
    Object* object();  // null when empty or dead

    // Spares the box; only for a cell that nobody will read again.
    Value get_for_last_time();

    [[gnu::always_inline]] Glimpse glimpse() const;
    bool is_boxed() const { return kind_ == Kind::Object; }
    // The object of a boxed cell, dead or alive.
    Object* boxed() const { return reinterpret_cast<Object*>(bits_); }
    bool holds_dead() const;

    // Ends this cell's hold, with a deletion test.
    void release() const;

private:
    Cell(Kind kind, uint64_t bits) : kind_(kind), bits_(bits) {}
    void box();
    void release_boxed() const;

    Kind kind_ = Kind::None;
    uint64_t bits_ = 0;
};

struct Entry {
    Name name;  // null in the gap that a removed entry leaves
    Cell cell;
    Variable* variable;  // made when C asks for it; from then on assignments go through it
};

// The variables or methods of an object, in the order they were added. A pointer to an entry is good
// only until the table next changes, which any script code may make it do.
class Table {
public:
    Table() = default;
    Table(const Table&) = delete;

    Entry* find(Name name) const { return may_hold(name) ? search(name) : nullptr; }

    // `hint` is where the caller found the name last time, in this table or a similar one.
    Entry* find(Name name, uint32_t& hint) const {
        if (Entry* entry = at_hint(name, hint)) [[likely]] {
            return entry;
        }
        return may_hold(name) ? search(name, hint) : nullptr;
    }

    // Null unless the name is just there.
    Entry* at_hint(Name name, uint32_t hint) const {
        return hint < storage_->end && storage_->entries()[hint].name == name ? &storage_->entries()[hint]
                                                                              : nullptr;
    }

    bool may_hold(Name name) const { return storage_->name_bits & name->bit; }

    // The name must be new to the table.
    Entry& add(Name name, Cell cell) {
        if (storage_->end >= storage_->quick_end) [[unlikely]] {
            return add_slowly(name, cell);
        }
        return append(name, cell);
    }

    // A new empty entry at `place`, if that is the end, there is room and the name is one that the table
    // cannot hold; null otherwise.
    Entry* add_at_end(Name name, uint32_t place) {
        Storage* storage = storage_;
        if (place != storage->end || place >= storage->quick_end || may_hold(name)) return nullptr;
        return &append(name, Cell());
    }

    // Destroys the entry's variable and releases its value.
    void remove(Entry& entry);

    // Gives the entry the variable that C code asked for, from then on its value's way in and out.
    void attach(Entry& entry, Variable* variable) {
        entry.variable = variable;
        storage_->watched = true;
    }

    // Removes every entry, first to last, and frees the storage. The owner must do this before it goes.
    void clear() {
        if (has_storage()) clear_storage();
    }

    // Gives a table that has no storage yet room for `count` entries, so that it need not grow while they
    // are added.
    void reserve(uint32_t count);

    // ---- For an object's variables, which can lie in the object's own block

    static constexpr uint32_t kHeaderSize = 32;

    // Gives a table that has no storage yet the room for `count` entries that follows the kHeaderSize bytes
    // at `header`. That memory belongs to the table's owner and goes with it; the table never frees it.
    void place_in(void* header, uint32_t count) {
        storage_ = new (header) Storage{.quick_end = count, .capacity = count, .placed = true};
    }

    // Whether the storage is the memory that place_in() gave.
    bool is_placed() const { return storage_->placed; }

    // Moves the entries into storage of their own, so that the owner's memory is free again.
    void move_out() {
        if (is_placed()) [[unlikely]] {
            move_to_storage(storage_->capacity);
        }
    }

    // ---- For local scopes, whose tables are used again and again

    static constexpr uint32_t kScopeRoom = 15;

    // Gives a table that has no storage yet room for kScopeRoom entries.
    void reserve_for_scope();

    // An empty entry within that room for each of the items' names, which must be new. Gives the first
    // entry of the table.
    template <typename Items, typename NameOf>
    [[gnu::always_inline]] Entry* add_to_reserved(const Items& items, NameOf name_of) {
        Storage* storage = storage_;
        Entry* entry = storage->entries() + storage->end;
        uint64_t name_bits = storage->name_bits;
        for (const auto& item : items) {
            const Name name = name_of(item);
            name_bits |= name->bit;
            *entry++ = {name, Cell(), nullptr};
        }
        storage->name_bits = name_bits;
        storage->end = static_cast<uint32_t>(entry - storage->entries());
        return storage->entries();
    }
    // The same, for names whose bits the caller has already put together.
    template <typename Items, typename NameOf>
    [[gnu::always_inline]] Entry* add_to_reserved(const Items& items, NameOf name_of, uint64_t name_bits) {
        Storage* storage = storage_;
        Entry* entry = storage->entries() + storage->end;
        for (const auto& item : items) *entry++ = {name_of(item), Cell(), nullptr};
        storage->name_bits |= name_bits;
        storage->end = static_cast<uint32_t>(entry - storage->entries());
        return storage->entries();
    }
    // The most entries that a fresh scope's formals are copied as one block of: a scope's table has room for
    // them whatever the count.
    static constexpr uint32_t kCopiedAtOnce = 4;
    static_assert(kCopiedAtOnce <= kScopeRoom);

    // The same for entries that are made already, empty and named, in a table that is still empty: a fresh
    // scope, whose header need not be read first. `entries` holds `count` of them, and at least
    // kCopiedAtOnce in all. Most functions have a few formals, whose entries are copied as a block of two
    // or of four, whatever the count from one up to that: the copies beyond it lie past the table's end,
    // where nothing reads them, and the copy is a test of the count rather than a jump through a table by it,
    // which every call site shares and which changes place whenever the callees' counts do.
    [[gnu::always_inline]] Entry* add_copies_to_empty(const Entry* entries, uint32_t count,
                                                      uint64_t name_bits) {
        Storage* storage = storage_;
        Entry* entry = storage->entries();
        if (count <= kCopiedAtOnce / 2) {
            if (count > 0) copy_entries<kCopiedAtOnce / 2>(entry, entries);
        } else if (count <= kCopiedAtOnce) [[likely]] {
            copy_entries<kCopiedAtOnce>(entry, entries);
        } else {
            std::copy_n(entries, count, entry);
        }
        storage->name_bits = name_bits;
        storage->end = count;
        return storage->entries();
    }
    Entry* first() const { return storage_->entries(); }

    // Like clear(), but keeps the room. Only for a table that no script can reach, while the shortcuts
    // hold. False, with nothing done, when the table has grown or C code has had a hand in it.
    bool empty_for_reuse();

    // Releases the entries first to last and leaves the table without storage, for an owner whose variables
    // lie in its block and that nobody can reach any more. `let_go` ends the hold on an object held, if
    // that can run no script, and says whether it did. False, with the entries from the first it refuses
    // on still in the table for clear(), at such an entry or when C code has had a hand in the table. A
    // number that is not boxed holds nothing only while the shortcuts hold, which a death further down
    // may end; `let_go` must refuse once they have.
    template <typename LetGo>
    [[gnu::always_inline]] bool release_quietly(LetGo let_go) {
        Storage* storage = storage_;
        if (!storage->placed || storage->watched) return false;
        const std::span<Entry> entries(storage->entries(), storage->end);
        for (const Entry& entry : entries) {
            if (!entry.name) continue;
            if (entry.cell.is_boxed() ? !let_go(entry.cell.boxed()) : !runtime.shortcuts) [[unlikely]] {
                return forget_released(&entry - entries.data()), false;
            }
        }
        storage_ = &no_storage_;
        return true;
    }

    // Whether C has made no variable of any entry and each object held, alive, passes `test`.
    template <typename Test>
    bool holds_only(Test test) const;

    bool has_storage() const { return storage_ != &no_storage_; }
    uint32_t size() const { return storage_->end - storage_->gaps; }

    // A copy, so that the caller can go through it while scripts run.
    std::vector<Name> names() const;

    // Returns the free lists to the system once every table is cleared.
    static void free_spare_storage();

private:
    friend struct Variable;
    struct Index;

    struct Storage {
        uint64_t name_bits;
        uint32_t end;            // entries and gaps
        uint32_t quick_end;      // the capacity, or 0 once additions must keep an index
        uint32_t capacity : 30;  // in entries
        uint32_t placed : 1;     // its owner's memory, not a block of the table's own
        // Whether an entry has had a variable of C's, so that the table cannot be emptied for reuse. Next
        // to the capacity and the gaps, so that one comparison can rule that out as well.
        uint32_t watched : 1;
        uint32_t gaps;
        Index* index;

        Entry* entries() { return reinterpret_cast<Entry*>(this + 1); }
    };

    Entry& append(Name name, Cell cell) {
        storage_->name_bits |= name->bit;
        return storage_->entries()[storage_->end++] = {name, cell, nullptr};
    }

    template <size_t kCount>
    [[gnu::always_inline]] static void copy_entries(Entry* to, const Entry* from) {
        static_assert(std::is_trivially_copyable_v<Entry>);
        std::memcpy(static_cast<void*>(to), from, kCount * sizeof(Entry));
    }

    Entry* search(Name name) const;
    Entry* search(Name name, uint32_t& hint) const;
    Entry& add_slowly(Name name, Cell cell);
    void move_to_storage(uint32_t count);
    Cell unlink(Entry& entry);
    void forget_released(ptrdiff_t count);
    void clear_storage();
    static Storage* allocate_storage(uint32_t count);
    static void free_storage(Storage* storage);

    static inline constinit Storage no_storage_{};
    Storage* storage_ = &no_storage_;
};

}  // namespace zav
