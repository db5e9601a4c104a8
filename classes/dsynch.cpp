// Bindings of script variables to native storage.
//
// A signal has one slot for each destination and callback, so two bindings of one object could not both
// listen to the same value. Each binding therefore receives through a kernel object of its own. That
// receiver is a child of the bound object and lives in the binding's pool, so the connections end with
// whichever of the two goes first.
#include <apr_strings.h>
#include <zav/array.h>
#include <zav/bitarray.h>
#include <zav/dsynch.h>
#include <zav/fmatrix.h>
#include <zav/fvector.h>
#include <zav/ivector.h>
#include <zav/variable.h>
#include <zavkl/signal.h>

#include <algorithm>
#include <cstring>
#include <zavxx/owners.hpp>

#include "engine/native/call.hpp"

namespace zav {
namespace {

struct Binding : zav_dsynch_t {
    Object* owner;
    zavkl_obj_t* receiver;
    zavkl_obj_t* value;  // the one it listens to, or null
};

// What one slot reads, and where it goes.
struct Transfer {
    zavkl_obj_t* value;
    void* const* descriptor;
    size_t room;  // how many entries the caller's arrays can take

    template <typename T>
    T* target(size_t index) const {
        return static_cast<T*>(descriptor[index]);
    }
};

template <typename T>
Error read_number(const Transfer& transfer) {
    *transfer.target<typename T::Data>(0) = *data_of<T>(transfer.value);
    return {};
}

template <typename Element, auto get>
Error read_vector(const Transfer& transfer) {
    return get(transfer.value, transfer.target<size_t>(0), transfer.target<Element*>(1));
}

Error read_matrix(const Transfer& transfer) {
    return zav_fmc_get_data_ptr(transfer.value, nullptr, nullptr, nullptr, nullptr, nullptr,
                                transfer.target<size_t>(5), transfer.target<size_t>(6),
                                transfer.target<double**>(7));
}

Error read_count(const Transfer& transfer) {
    return zav_arr_count(transfer.value, transfer.target<size_t>(0));
}

Error read_bits(const Transfer& transfer) {
    return zav_bitarr_get_zavkldata(transfer.value, transfer.target<zavkl_bitarr_t*>(0));
}

// Calls `read(index, element)` for every element there is room for, and returns the first failure. An
// empty position has a null element.
template <typename Read>
Error read_elements(const Transfer& transfer, Read read) {
    size_t count = 0;
    ZAV_TRY(zav_arr_count(transfer.value, &count));
    std::vector<zavkl_obj_t*> elements(std::min(count, transfer.room));
    ZAV_TRY(zav_arr_objects(transfer.value, elements.data(), elements.size()));

    Error first;
    for (size_t i = 0; i < elements.size(); ++i) {
        Error error = read(i, elements[i]);
        if (!first) std::swap(first, error);
        error.clear();
    }
    return first;
}

Error read_vectors(const Transfer& transfer) {
    size_t* counts = *transfer.target<size_t*>(0);
    double** vectors = *transfer.target<double**>(1);
    if (!counts || !vectors) return {};
    return read_elements(transfer, [&](size_t i, zavkl_obj_t* element) -> Error {
        counts[i] = 0;
        vectors[i] = nullptr;
        return element ? zav_fvc_get_data_ptr(element, &counts[i], &vectors[i]) : nullptr;
    });
}

Error read_floats(const Transfer& transfer) {
    double* values = *transfer.target<double*>(0);
    if (!values) return {};
    return read_elements(transfer, [&](size_t i, zavkl_obj_t* element) -> Error {
        values[i] = 0;
        if (element) values[i] = *ZAV_TRY(require<Float>(element));
        return {};
    });
}

struct SlotKind {
    size_t pointers;  // in the descriptor
    uint32_t data_type;
    Error (*read)(const Transfer&);
    bool fills_arrays = false;  // the targets are the caller's own pointers, which must not be zeroed
};

// In the order of the ZAV_DSYNCH_ constants, which begin at 1.
constexpr SlotKind kKinds[] = {
    {1, ZAV_DTYPE_INTEGER, read_number<Integer>},
    {1, ZAV_DTYPE_FLOAT, read_number<Float>},
    {2, ZAV_DTYPE_VECTOR, read_vector<double, zav_fvc_get_data_ptr>},
    {2, ZAV_DTYPE_VECTOR, read_vector<int64_t, zav_ivc_get_data_ptr>},
    {8, ZAV_DTYPE_MATRIX, read_matrix},
    {1, ZAV_DTYPE_ARRAY, read_count},
    {2, ZAV_DTYPE_ARRAY, read_vectors, true},
    {1, ZAV_DTYPE_ARRAY, read_floats, true},
    {1, ZAV_DTYPE_BITARRAY, read_bits},
};

void store(const SlotKind& kind, const Transfer& transfer) {
    constexpr size_t kTargetSize = 8;  // a 64-bit number, a size or a pointer
    for (void* target : std::span(transfer.descriptor, kind.fills_arrays ? 0 : kind.pointers)) {
        if (target) std::memset(target, 0, kTargetSize);
    }
    if (transfer.value && zav_obj_get_data(transfer.value, kind.data_type)) kind.read(transfer).report();
}

void refresh(const Binding& binding) {
    // A dying owner's "fini" may have freed the storage already.
    if (binding.owner->marks & Object::kDying) return;

    size_t room = SIZE_MAX;
    for (const zav_dsynch_slot_t& slot : std::span(binding.slots, binding.count)) {
        const Transfer transfer{binding.value, static_cast<void* const*>(slot.storage), room};
        store(kKinds[slot.kind - 1], transfer);
        if (slot.callback) slot.callback(slot.callback_data);
        if (slot.kind == ZAV_DSYNCH_ARRAY_COUNT) room = *transfer.target<size_t>(0);
    }
}

// Listens to the variable's value, whose end is a change like any other.
void follow(Binding& binding, zavkl_obj_t* variable) {
    binding.value = zav_var_get_object(variable);
    if (!binding.value) return;
    for (const int32_t signal : {static_cast<int32_t>(ZavObjChanSignal), int32_t{ZAVKL_SIG_DESTROYED}}) {
        const Error error =
            zavkl_obj_connect(binding.value, signal, binding.receiver, dsynch_objchan_slot, &binding);
        if (error) malfunction(error);
    }
}

Result<zav_dsynch_slot_t> make_slot(uint32_t kind, const void* descriptor, apr_pool_t* pool) {
    if (kind < 1 || kind > std::size(kKinds)) return failf(0, "Unrecognized data type (%d)", kind);
    return zav_dsynch_slot_t{kind, apr_pmemdup(pool, descriptor, kKinds[kind - 1].pointers * sizeof(void*))};
}

Error connect_variable(Binding& binding, zavkl_obj_t* variable, apr_pool_t* pool) {
    ZAV_TRY(zavkl_obj_create(&binding.receiver, nullptr, pool));
    ZAV_TRY(zavkl_obj_addc(binding.owner, binding.receiver));
    ZAV_TRY(zavkl_obj_connect(variable, ZavVarPostChanSignal, binding.receiver, dsynch_varpostchan_slot,
                              &binding));
    return zavkl_obj_connect(variable, ZavVarPreChanSignal, binding.receiver, dsynch_varprechan_slot,
                             &binding);
}

}  // namespace
}  // namespace zav

using namespace zav;

zavkl_error_t* zav_obj_var_dsynch_add(zavkl_obj_t* object, const char* name, const uint32_t* kinds,
                                      void* const* descriptors, const zav_dsynch_fn* callbacks,
                                      void* const* callback_data, int count, zav_dsynch_t** out,
                                      zav_parser_t*, apr_pool_t* pool) {
    constexpr const char* kContext = "Cannot add variable for data synchronization.";
    if (count <= 0) return fail(0, "No data types defined.").wrap(kContext);
    zavkl_obj_t* variable = zav_obj_get_variable(object, name);
    if (!variable) return failf(ZavNoVariableEC, "Variable '%s' not found.", name).wrap(kContext);

    auto* slots = static_cast<zav_dsynch_slot_t*>(apr_palloc(pool, count * sizeof(zav_dsynch_slot_t)));
    for (int i = 0; i < count; ++i) {
        slots[i] = ZAV_TRY(make_slot(kinds[i], descriptors[i], pool), kContext);
        if (callbacks) slots[i].callback = callbacks[i];
        if (callback_data) slots[i].callback_data = callback_data[i];
    }
    Binding& binding = *pool_new<Binding>(pool);
    binding = {{apr_pstrdup(pool, name), count, slots}, as_object(object)};
    ZAV_TRY(connect_variable(binding, variable, pool), kContext);

    follow(binding, variable);
    if (binding.value) refresh(binding);
    if (out) *out = &binding;
    return nullptr;
}

void dsynch_varprechan_slot(zavkl_obj_t*, int32_t, void*, void* user, void*) {
    Binding& binding = *static_cast<Binding*>(user);
    if (binding.value)
        zavkl_obj_disconnect(std::exchange(binding.value, nullptr), -1, binding.receiver, nullptr);
}

void dsynch_varpostchan_slot(zavkl_obj_t* variable, int32_t, void*, void* user, void*) {
    Binding& binding = *static_cast<Binding*>(user);
    follow(binding, variable);
    refresh(binding);
}

void dsynch_objchan_slot(zavkl_obj_t*, int32_t code, void*, void* user, void*) {
    Binding& binding = *static_cast<Binding*>(user);
    if (code == ZAVKL_SIG_DESTROYED) binding.value = nullptr;
    refresh(binding);
}
