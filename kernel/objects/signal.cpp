// Signals and slots.
//
// While a signal is busy its destinations and slots are only ever blanked, never added or removed, so the
// emission can walk them as they are. Beside the slots, which callers may disconnect as they like, two
// connected objects list each other as peers; that is what guarantees that neither outlives a link to the
// other.
#include <zavkl/str.h>

#include <algorithm>
#include <list>
#include <zavxx/error.hpp>

#include "kernel/objects/extras.hpp"

namespace zav {

struct zavkl_oslot_t {
    void* user;
    zavkl_obj_slot_fn callback;  // null when blanked
};

// What a signal has toward one destination.
using zavkl_osig_dest_t = std::vector<zavkl_oslot_t>;

// A change that waits for the end of an emission.
struct zavkl_osigact_t {
    enum Kind { kConnect, kDisconnect, kRemove } kind;
    zavkl_obj_t* destination;
    zavkl_oslot_t slot;
};

struct zavkl_osig_t {
    int32_t code;
    uint16_t flags = 0;
    OrderedMap<zavkl_obj_t*, zavkl_osig_dest_t> destinations;
    std::vector<zavkl_osigact_t> pending;

    explicit zavkl_osig_t(int32_t signal_code) : code(signal_code) {}
    bool busy() const { return flags & ZAVKL_OSIG_BUSY; }
};

struct SignalTable {
    std::list<zavkl_osig_t> signals;
    OrderedMap<zavkl_obj_t*, bool> peers;
    bool deleted = false;  // an emission is all that keeps it

    zavkl_osig_t* find(int32_t code) {
        const auto found = std::ranges::find(signals, code, &zavkl_osig_t::code);
        return found == signals.end() ? nullptr : &*found;
    }
};

namespace {

constexpr const char* kCannotConnect = "Cannot connect objects by signal.";

SignalTable* existing_table(const zavkl_obj_t* object) {
    return object->extras ? object->extras->signals.get() : nullptr;
}

bool is_inborn(const zavkl_obj_t* object, int32_t code) {
    return code == ZAVKL_SIG_DESTROYED || (object->kind && code != 0 && code == object->kind->signal);
}

SignalTable& table_of(zavkl_obj_t* object) {
    std::shared_ptr<SignalTable>& table = extras_of(object).signals;
    if (!table) {
        table = std::make_shared<SignalTable>();
        table->signals.emplace_back(ZAVKL_SIG_DESTROYED);
        if (object->kind && object->kind->signal) table->signals.emplace_back(object->kind->signal);
    }
    return *table;
}

Error not_found(int32_t code) {
    return failf(ZAVKL_EC_SIGNAL_NOT_FOUND, "Cannot find signal with code %d.", code);
}

void add_slot(zavkl_osig_t& signal, zavkl_obj_t* destination, zavkl_oslot_t slot) {
    zavkl_osig_dest_t& slots = signal.destinations.find_or_insert(destination);
    const auto same = std::ranges::find(slots, slot.callback, &zavkl_oslot_t::callback);
    if (same == slots.end()) {
        slots.push_back(slot);
    } else {
        *same = slot;
    }
}

void remove_slots(zavkl_osig_t& signal, zavkl_obj_t* destination, zavkl_obj_slot_fn callback) {
    if (!destination) return signal.destinations.clear();
    if (!callback) return signal.destinations.erase(destination);
    if (zavkl_osig_dest_t* slots = signal.destinations.find(destination)) {
        std::erase_if(*slots,
                      [&](const zavkl_oslot_t& slot) { return !slot.callback || slot.callback == callback; });
    }
}

void blank_slots(zavkl_osig_t& signal, zavkl_obj_t* destination, zavkl_obj_slot_fn callback) {
    const auto blank = [](zavkl_osig_dest_t& slots, zavkl_obj_slot_fn only) {
        for (zavkl_oslot_t& slot : slots) {
            if (!only || slot.callback == only) slot.callback = nullptr;
        }
    };
    if (!destination) {
        for (auto& entry : signal.destinations) blank(entry.value, nullptr);
    } else if (zavkl_osig_dest_t* slots = signal.destinations.find(destination)) {
        blank(*slots, callback);
    }
}

// `object` loses all it has toward `peer`, waiting connections included.
void forget(zavkl_obj_t* object, zavkl_obj_t* peer) {
    SignalTable& table = table_of(object);
    for (zavkl_osig_t& signal : table.signals) {
        std::erase_if(signal.pending, [&](const zavkl_osigact_t& action) {
            return action.kind == zavkl_osigact_t::kConnect && action.destination == peer;
        });
    }
    zavkl_obj_disconnect(object, -1, peer, nullptr);
    table.peers.erase(peer);
}

Error replay(zavkl_obj_t* emitter, zavkl_osig_t& signal) {
    const int32_t code = signal.code;
    Error errors;
    for (const zavkl_osigact_t& action : std::exchange(signal.pending, {})) {
        if (action.kind == zavkl_osigact_t::kRemove) {
            zavkl_obj_remove_signal(emitter, code);
            break;
        }
        if (action.kind == zavkl_osigact_t::kDisconnect) {
            remove_slots(signal, action.destination, action.slot.callback);
        } else {
            errors = zavkl_error_compose_create(
                zavkl_obj_connect(emitter, code, action.destination, action.slot.callback, action.slot.user),
                errors);
        }
    }
    return errors;
}

const char* name_or_undefined(zavkl_obj_t* object) {
    const char* name = zavkl_obj_get_name(object);
    return name ? name : "undefined";
}

template <typename... Values>
void print(FILE* stream, const char* format, Values... values) {
    char line[1000];
    zavkl_str_snprintf(line, sizeof line, format, values...);
    std::fputs(line, stream);
}

}  // namespace
}  // namespace zav

using namespace zav;

zavkl_error_t* zavkl_obj_add_signal(zavkl_obj_t* object, int32_t code) {
    SignalTable& table = table_of(object);
    if (table.find(code)) {
        return failf(ZAVKL_EC_SIGNAL_EXISTS, "A signal with code %d already exists.", code)
            .wrap("Cannot add signal to object.");
    }
    table.signals.emplace_back(code);
    return nullptr;
}

void zavkl_obj_remove_signal(zavkl_obj_t* object, int32_t code) {
    SignalTable& table = table_of(object);
    zavkl_osig_t* signal = table.find(code);
    if (signal && signal->busy()) return signal->pending.push_back({zavkl_osigact_t::kRemove});
    table.signals.remove_if([&](const zavkl_osig_t& candidate) { return &candidate == signal; });
}

void zavkl_obj_delete_signals(zavkl_obj_t* object) {
    SignalTable& table = table_of(object);
    for (const auto& peer : table.peers) forget(peer.key, object);
    table.deleted = true;
    object->extras->signals = std::make_shared<SignalTable>();
}

void zavkl_obj_set_signal_flags(zavkl_obj_t* object, int32_t code, uint16_t bits) {
    if (zavkl_osig_t* signal = table_of(object).find(code)) signal->flags |= bits;
}

zavkl_error_t* zavkl_obj_connect(zavkl_obj_t* emitter, int32_t code, zavkl_obj_t* destination,
                                 zavkl_obj_slot_fn slot, void* user) {
    zavkl_osig_t* signal = table_of(emitter).find(code);
    if (!signal) return not_found(code).wrap(kCannotConnect);
    if (emitter != destination) {
        table_of(emitter).peers.find_or_insert(destination);
        table_of(destination).peers.find_or_insert(emitter);
    }
    if (signal->busy()) {
        signal->pending.push_back({zavkl_osigact_t::kConnect, destination, {user, slot}});
        return nullptr;
    }

    add_slot(*signal, destination, {user, slot});
    if (code == ZAVKL_SIG_DESTROYED && slot == zavkl_obj_autodel_slot) return nullptr;
    if (emitter != destination) {
        ZAV_TRY(zavkl_obj_connect(destination, ZAVKL_SIG_DESTROYED, emitter, zavkl_obj_autodel_slot, nullptr),
                kCannotConnect);
        ZAV_TRY(zavkl_obj_connect(emitter, ZAVKL_SIG_DESTROYED, destination, zavkl_obj_autodel_slot, nullptr),
                kCannotConnect);
    }
    return emitter->kind && emitter->kind->connected ? emitter->kind->connected(emitter, code) : nullptr;
}

void zavkl_obj_disconnect(zavkl_obj_t* emitter, int32_t code, zavkl_obj_t* destination,
                          zavkl_obj_slot_fn slot) {
    SignalTable* table = existing_table(emitter);
    if (!table) return;
    for (zavkl_osig_t& signal : table->signals) {
        if (code >= 0 && signal.code != code) continue;
        if (signal.busy()) {
            signal.pending.push_back({zavkl_osigact_t::kDisconnect, destination, {nullptr, slot}});
            blank_slots(signal, destination, slot);
        } else {
            remove_slots(signal, destination, slot);
        }
    }
}

zavkl_error_t* zavkl_obj_emit_signal(zavkl_obj_t* emitter, int32_t code, void* data) {
    if (!existing_table(emitter) && is_inborn(emitter, code)) return nullptr;
    zavkl_osig_t* signal = table_of(emitter).find(code);
    if (!signal) return not_found(code).wrap("Cannot emit signal.");
    if (signal->busy()) return nullptr;

    const std::shared_ptr<SignalTable> table = emitter->extras->signals;
    signal->flags |= ZAVKL_OSIG_BUSY;
    for (const auto& destination : signal->destinations) {
        for (const zavkl_oslot_t& slot : destination.value) {
            if (slot.callback) slot.callback(emitter, code, destination.key, slot.user, data);
            if (table->deleted) return nullptr;
        }
    }
    signal->flags &= ~ZAVKL_OSIG_BUSY;
    return signal->pending.empty() ? nullptr : replay(emitter, *signal);
}

int zavkl_obj_has_slots(const zavkl_obj_t* object, int32_t code) {
    const zavkl_osig_t* signal = existing_table(object) ? existing_table(object)->find(code) : nullptr;
    if (!signal) return 0;
    for (const auto& destination : signal->destinations) {
        if (std::ranges::any_of(destination.value, [](const zavkl_oslot_t& slot) { return slot.callback; }))
            return 1;
    }
    return 0;
}

void zavkl_obj_autodel_slot(zavkl_obj_t* emitter, int32_t, void* destination, void*, void*) {
    zavkl_obj_disconnect(static_cast<zavkl_obj_t*>(destination), -1, emitter, nullptr);
}

void zavkl_obj_print_signals(zavkl_obj_t* object, FILE* stream) {
    const SignalTable& table = table_of(object);
    if (table.signals.empty()) return;
    print(stream, "Object %s (%p) has %d signal(s).\n", name_or_undefined(object), object,
          static_cast<int>(table.signals.size()));
    for (const zavkl_osig_t& signal : table.signals) {
        print(stream, " Signal %d (flags=%u) has %u destination(s).\n", signal.code, signal.flags,
              signal.destinations.size());
        for (const auto& destination : signal.destinations) {
            print(stream, "  Destination %s (%p) has %d slots(s).\n", name_or_undefined(destination.key),
                  destination.key, static_cast<int>(destination.value.size()));
            for (const zavkl_oslot_t& slot : destination.value) {
                print(stream,
                      slot.callback == zavkl_obj_autodel_slot ? "   Slot> usr: %p callback: %p (autodel)\n"
                                                              : "   Slot> usr: %p callback: %p\n",
                      slot.user, slot.callback);
            }
        }
    }
}
