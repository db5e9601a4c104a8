// The script object.
//
// One block of 128 bytes is the kernel object, the script object and its first built-in data; an instance
// of a script class may have its few variables in the block too, after those 128 bytes. What few objects
// have (more data, methods of their own, mixed-in packages) hangs on `rare`.
//
// Two counts keep an object alive. `uses` is the language's use count: variables, elements and other
// holders. `pins` counts the C++ code that is working with the object right now; a deletion test that
// finds a pinned object is put off until the last pin goes. So: whoever needs an object after something
// that can run script code keeps it in a Value, and dropping a Value can itself run script code.
#pragma once

#include <zav/datatype.h>
#include <zav/object.h>

#include <functional>
#include <new>
#include <vector>

#include "engine/objects/table.hpp"

namespace zav {

struct Rare;

struct Object : zavkl_obj_t {
    enum Mark : uint8_t {
        kTestPutOff = 1 << 0,  // met a deletion test while pinned
        kDying = 1 << 1,       // its deletion has begun
        kDead = 1 << 2,        // destroyed; the block waits for the last holder to let go
        kOwnLookup = 1 << 3,   // its methods are not simply those of its class
        kWatched = 1 << 4,     // a change to its methods may end the evaluator's shortcuts
        kVisited = 1 << 5,     // the shut-down has seen it
        kFinalised = 1 << 6,   // the shut-down has run its script "fini" methods
        kCached = 1 << 7,      // lookup caches may name it, so its death must raise the epoch
    };

    Object* klass;
    int64_t uses;
    uint32_t pins;
    uint32_t flags;
    uint8_t marks;
    uint8_t inline_type;    // the data type of `payload`, or 0
    Kind plain;             // Integer or Float while it is nothing more than a box for one, else None
    uint8_t room;           // how many entries of variables the block has after the object
    uint32_t unheld_place;  // its position on the unheld list plus one, or 0
    uint32_t parser_id;     // whose lines' ends sweep it
    uint64_t serial;        // the order of creation
    Table variables;
    Rare* rare;
    // The first built-in data. While there is none, the header of the variables' table may lie here, with
    // its entries after it in the block (`room`).
    alignas(8) std::byte payload[Table::kHeaderSize];

    bool dead() const { return marks & kDead; }
};
static_assert(sizeof(Object) == 128);

inline Object* as_object(zavkl_obj_t* object) {
    return static_cast<Object*>(object);
}

// How a link is read: a dead object is absent.
inline Object* living(Object* object) {
    return object && !object->dead() ? object : nullptr;
}

// ---- Holding and pinning

void last_pin_dropped(Object* object);
void last_use_dropped(Object* object);

inline void pin(Object* object) {
    ++object->pins;
}

inline void unpin(Object* object) {
    if (--object->pins == 0 && object->uses <= 0) last_pin_dropped(object);
}

// Gives back one use count and tests for deletion.
inline void release(Object* object) {
    if (--object->uses <= 0) last_use_dropped(object);
}

// To be called before an address is handed to C or shown to a script. A temporary is otherwise freed the
// moment it is dropped; an exposed one waits for a deletion test, as the language promises.
Object* expose(Object* object);

// The deletion test of an object that is still pinned: it is made when the pin goes.
inline void test_when_dropped(Object* object) {
    if (object->uses <= 0) object->marks |= Object::kTestPutOff;
}

// One use count, given back with a deletion test.
class Held {
public:
    Held() = default;
    explicit Held(Object* object) : object_(object) {
        if (object_) ++object_->uses;
    }
    Held(const Held& other) : Held(other.object_) {}
    Held(Held&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Held& operator=(Held other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Held() {
        if (object_) release(object_);
    }

    Object* get() const { return living(object_); }
    Object* address() const { return object_; }  // dead or alive

private:
    Object* object_ = nullptr;
};

// ---- Built-in data
//
// A built-in class is described by a tag:
//
//     struct Time {
//         using Data = apr_time_t;
//         static constexpr uint32_t kType = ZAV_DTYPE_TIME;
//         static zavkl_obj_t* klass() { return ZavTimeClass; }
//     };
//
// Data owns its resources, and value-initialised it is a valid empty value. "fini" and the object's death
// only reset it to that value; it is destructed when the block is freed. A pointer to the data of a pinned
// object therefore stays good whatever a script does, though what the data owns may be gone.
//
// Data may define `void reset()` (otherwise it must be movable), `void visit_held(const Visitor&)` if it
// holds objects, and `Error listened_to(Object*)` to learn that the change signal has gained a listener,
// failing when it cannot pass on all the changes that the listener should hear of. Data that holds many
// objects and dies often may also define `bool let_go_unobserved()`, which empties it as reset() would
// when letting go of all it holds can neither be noticed nor set anything off, and otherwise changes
// nothing and answers false: a death then asks it in place of a visit.

// What visit_held() calls for each object held: a reference to the caller's function, which outlives the
// visit. Deaths ask it of every closure that dies, so it is no std::function.
class Visitor {
public:
    template <typename Visit>
    requires std::is_invocable_v<Visit&, Object*> &&
        (!std::is_same_v<std::remove_cvref_t<Visit>, Visitor>)Visitor(Visit&& visit)
        : visit_(static_cast<const void*>(std::addressof(visit))),
          call_([](const void* target, Object* held) {
              (*static_cast<std::remove_reference_t<Visit>*>(const_cast<void*>(target)))(held);
          }) {}

    void operator()(Object* held) const { call_(visit_, held); }

private:
    const void* visit_;
    void (*call_)(const void* visit, Object* held);
};

struct DataOps {
    bool indirect;  // too large for the block: the payload is a pointer to it
    uint32_t size;  // of the data
    void (*reset)(void* data);
    void (*destruct)(void* data);
    void (*visit_held)(void* data, const Visitor&);
    Error (*listened_to)(void* data, Object* owner);
    // For the first data slot, given the payload: destructs the data if it holds only what lets go
    // unobserved, and otherwise leaves it and answers false.
    bool (*destruct_unobserved)(void* payload);
};

inline constinit const DataOps* data_ops[ZAV_DTYPE_HASH + 1] = {};

struct DataSlot {
    uint32_t type;
    void* data;
    const DataOps* ops;  // null for data that C code attached and still owns
};

// Room for built-in data that is too large for the block, and giving it back. Funcs and exceptions are made
// and dropped as often as calls are made, so the usual sizes come from a free list.
void* allocate_indirect(size_t size);
void free_indirect(void* data, size_t size);

template <typename Data>
inline constexpr bool kFitsInBlock = sizeof(Data) <= sizeof(Object::payload) && alignof(Data) <= 8;

template <typename Data>
void reset_data(Data& data) {
    if constexpr (requires { data.reset(); }) {
        data.reset();
    } else {
        // The old value goes last: releasing what it held can run scripts, which must find the new one.
        [[maybe_unused]] const Data old = std::exchange(data, Data{});
    }
}

template <typename Data>
inline constexpr DataOps kDataOps = [] {
    DataOps ops{.indirect = !kFitsInBlock<Data>, .size = sizeof(Data)};
    if constexpr (!std::is_trivially_destructible_v<Data> || !kFitsInBlock<Data>) {
        ops.reset = [](void* data) { reset_data(*static_cast<Data*>(data)); };
        ops.destruct = [](void* data) { static_cast<Data*>(data)->~Data(); };
    }
    if constexpr (requires { &Data::visit_held; }) {
        ops.visit_held = [](void* data, const Visitor& visit) {
            static_cast<Data*>(data)->visit_held(visit);
        };
    }
    if constexpr (requires { &Data::let_go_unobserved; }) {
        ops.destruct_unobserved = [](void* payload) {
            Data* held = static_cast<Data*>(payload);
            if constexpr (!kFitsInBlock<Data>) held = *static_cast<Data**>(payload);
            if (!held->let_go_unobserved()) return false;
            held->~Data();
            if constexpr (!kFitsInBlock<Data>) free_indirect(held, sizeof(Data));
            return true;
        };
    }
    if constexpr (requires { &Data::listened_to; }) {
        ops.listened_to = [](void* data, Object* owner) {
            return static_cast<Data*>(data)->listened_to(owner);
        };
    }
    return ops;
}();

void* find_rare_data(const Object* object, uint32_t type);

// Null when the object has no such data.
template <typename T>
typename T::Data* data_of(zavkl_obj_t* handle) {
    using Data = typename T::Data;
    Object* object = as_object(handle);
    if (object->inline_type == T::kType) [[likely]] {
        if constexpr (kFitsInBlock<Data>) {
            return std::launder(reinterpret_cast<Data*>(object->payload));
        } else {
            return *reinterpret_cast<Data**>(object->payload);
        }
    }
    return object->rare ? static_cast<Data*>(find_rare_data(object, T::kType)) : nullptr;
}

// ZavWrongObjTypeEC, without a text.
Error wrong_type();

template <typename T>
Result<typename T::Data*> require(zavkl_obj_t* object) {
    if (auto* data = object ? data_of<T>(object) : nullptr) return data;
    return wrong_type();
}

void emit_changed(Object* object, void* data);

// Tells models and bindings that the object's data changed. Free when nobody listens.
inline void changed(zavkl_obj_t* object, void* signal_data = nullptr) {
    if (object->extras) emit_changed(as_object(object), signal_data);
}

// Room for new built-in data; fails when the object already has data of the type.
Result<void*> reserve_data(Object* object, uint32_t type, const DataOps& ops, size_t size);
void announce_data(Object* object, uint32_t type, void* data);

// Gives the object empty data of the type.
template <typename T>
Result<typename T::Data*> attach(Object* object) {
    using Data = typename T::Data;
    Data* data = new (ZAV_TRY(reserve_data(object, T::kType, kDataOps<Data>, sizeof(Data)))) Data{};
    if (object->extras) announce_data(object, T::kType, data);
    return data;
}

// The same for an object just made, which has no data, no variables, no kernel object that anybody knows and
// nothing rare yet: the data simply takes the payload. Numbers are boxes and go through attach().
template <typename T>
typename T::Data* attach_to_new(Object* object) {
    using Data = typename T::Data;
    static_assert(T::kType != ZAV_DTYPE_INTEGER && T::kType != ZAV_DTYPE_FLOAT);
    data_ops[T::kType] = &kDataOps<Data>;
    object->inline_type = T::kType;
    if constexpr (kFitsInBlock<Data>) {
        return new (object->payload) Data{};
    } else {
        return *new (object->payload) Data*(new (allocate_indirect(sizeof(Data))) Data{});
    }
}

// Calls `visit(slot)` for each data slot, in the order they were added.
void for_each_slot(Object* object, const std::function<void(const DataSlot&)>& visit);

// ---- What few objects have

struct Function;

// What a lookup found.
struct Found {
    Object* func = nullptr;
    Function* function = nullptr;  // the Func's data; null when it has none
    Object* klass = nullptr;       // among whose instance methods; null for the receiver's own
};

// The methods of an object or a package, between the packages that are mixed in before and after them.
struct Behaviour {
    Table methods;
    std::vector<Object*> prepended;  // oldest first; each holds a use count
    std::vector<Object*> appended;
};

struct Rare {
    std::vector<DataSlot> slots;
    Behaviour own;

    // For a class: what creating and deleting its instances needs, as of an epoch.
    struct Lifecycle {
        uint64_t epoch = 0;
        Found init;
        bool foreign_fini = false;  // some "fini" is a script's or a plug-in's
    } instances;
    uint32_t instance_variables = 0;  // how many variables "init" last gave an instance of a class
};

Rare& rare_of(Object* object);

// An object's address as text, for what has no better name.
struct AddressName {
    explicit AddressName(const zavkl_obj_t* object);
    char text[2 * sizeof(void*) + 3];
};

// "undefined" for an object without a class or with a nameless one.
const char* class_name_of(Object* object);

}  // namespace zav
