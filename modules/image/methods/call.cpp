// Between script objects and plain values, through the public API alone.
#include "modules/image/methods/call.hpp"

#include <zav/bitarray.h>
#include <zav/class.h>
#include <zav/float.h>
#include <zav/integer.h>
#include <zav/object.h>
#include <zav/special.h>
#include <zav/symbol.h>

namespace zav::img {
namespace {

Result<zavkl_obj_t*> box(const Call& call, Number number) {
    zavkl_obj_t* object = nullptr;
    if (const int64_t* integer = std::get_if<int64_t>(&number)) {
        ZAV_TRY(zav_intc_instance_create(&object, *integer, 0, call.parser, ZavObjectsPool, call.pool));
    } else {
        ZAV_TRY(zav_floatc_instance_create(&object, std::get<double>(number), 0, call.parser, ZavObjectsPool,
                                           call.pool));
    }
    return object;
}

}  // namespace

Result<Image*> image_of(zavkl_obj_t* object) {
    if (void* data = zav_obj_get_data(object, ModtImage)) return static_cast<Image*>(data);
    return fail(ZavWrongObjTypeEC);
}

Result<ImageObject> Call::new_image() const {
    ImageObject made;
    ZAV_TRY(
        zav_class_new_instance(zav_obj_get_class(self), &made.object, nullptr, parser, ZavObjectsPool, pool));
    made.image = ZAV_TRY(image_of(made.object));
    // The receiver is looked up here, after "init" has run, so the copy takes its description as
    // it is now.
    ZAV_TRY(zavm_image_copy(ZAV_TRY(receiver()), made.image, false));
    return made;
}

Result<ImageObject> Call::target() const {
    if (variant == ZAVM_CONV_NEW) return new_image();
    if (variant == ZAVM_CONV_INPLACE) return ImageObject{self, ZAV_TRY(receiver())};
    return fail(ZavInternalEC, "Invalid argument convertion flag.");
}

Result<ImageObject> Call::target_of_copy() const {
    const ImageObject chosen = ZAV_TRY(target());
    // In place there is nothing to copy. For a new image the check follows target(), because
    // making the object may have changed the receiver.
    if (chosen.object != self) ZAV_TRY(check_copyable(*ZAV_TRY(receiver())));
    return chosen;
}

Error Call::answer(zavkl_obj_t* object) const {
    *result = zav_ast_newast(AST_TYPE_OBJECT, object, nullptr, nullptr, pool);
    return {};
}

Error Call::answer(Number number) const {
    return answer(ZAV_TRY(box(*this, number)));
}

Error Call::answer(Bits bits) const {
    zavkl_obj_t* object = nullptr;
    ZAV_TRY(zav_bitarr_instance_create_zavkl(&object, bits.get(), 0, parser, ZavObjectsPool, pool));
    // The new object owns the bits from here. Until its creation has succeeded they stay with
    // `bits`, which frees them on failure; without the release they would be freed twice.
    static_cast<void>(bits.release());
    return answer(object);
}

Error Call::answer_list(std::span<const Number> numbers) const {
    zav_ast_t* list = nullptr;
    // Each new node takes the list so far as its child, so the last number ends up outermost: 1
    // and 2 give a node of 2 that holds a node of 1. No numbers give NULL. The result is set after
    // the loop, so a failure in box leaves it untouched.
    for (const Number& number : numbers)
        list = zav_ast_newast(AST_TYPE_VALUES, ZAV_TRY(box(*this, number)), list, nullptr, pool);
    *result = list;
    return {};
}

Error Call::answer_nil() const {
    *result = ZavNilOast;
    return {};
}

Result<int64_t> integer_of(const zav_argdef_t& argument) {
    int64_t value = 0;
    ZAV_TRY(zav_intc_get_data(argument.object, &value));
    return value;
}

Result<double> float_of(const zav_argdef_t& argument, double fallback) {
    double value = fallback;
    // An optional argument that was not given has no object.
    if (argument.object) ZAV_TRY(zav_floatc_get_data(argument.object, &value));
    return value;
}

Result<const char*> symbol_of(const zav_argdef_t& argument) {
    const char* name = nullptr;
    if (argument.object) ZAV_TRY(zav_symbc_get_str(argument.object, &name));
    return name;
}

Result<double> positive_float_of(const zav_argdef_t& argument, const char* name, double fallback) {
    const double value = ZAV_TRY(float_of(argument, fallback));
    // The fallback gets the same test. With its default of 0 a missing argument is refused, so a
    // caller for whom the argument is optional must pass a positive fallback.
    if (value <= 0) return failf(ZavInvalidArgumentEC, "Invalid %s %f", name, value);
    return value;
}

}  // namespace zav::img
