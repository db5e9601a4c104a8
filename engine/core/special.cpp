// nil, true and false. Their classes have no data: "init" sets an object flag, and that flag is what makes
// any instance, not only the shared one, count as nil, true or false.
#include <zav/special.h>

#include "engine/native/call.hpp"

zavkl_obj_t* ZavNilClass = nullptr;
zavkl_obj_t* ZavTrueClass = nullptr;
zavkl_obj_t* ZavFalseClass = nullptr;
zavkl_obj_t* ZavNilObject = nullptr;
zavkl_obj_t* ZavTrueObject = nullptr;
zavkl_obj_t* ZavFalseObject = nullptr;
zav_ast_t* ZavNilAast = nullptr;
zav_ast_t* ZavNilOast = nullptr;
zav_ast_t* ZavTrueOast = nullptr;
zav_ast_t* ZavFalseOast = nullptr;

namespace zav {
namespace {

struct Special {
    const char* class_name;
    const char* text;
    uint32_t flag;
    Kind unboxed;
    zavkl_obj_t** klass;
    zavkl_obj_t** shared;
    zav_ast_t** node;
};

constexpr Special kNil{"NilClass", "nil", ZAV_OBJ_NIL, Kind::Nil, &ZavNilClass, &ZavNilObject, &ZavNilOast};
constexpr Special kTrue{"TrueClass",   "true",         ZAV_OBJ_TRUE, Kind::True,
                        &ZavTrueClass, &ZavTrueObject, &ZavTrueOast};
constexpr Special kFalse{"FalseClass",   "false",         ZAV_OBJ_FALSE, Kind::False,
                         &ZavFalseClass, &ZavFalseObject, &ZavFalseOast};

bool is(const Special& special, zavkl_obj_t* object) {
    return object && (as_object(object)->flags & special.flag);
}

template <const Special& kSpecial>
Error mark(Call& call) {
    call.self().object()->flags |= kSpecial.flag;
    return {};
}

template <const Special& kSpecial>
Error text(Call& call) {
    return call.answer_text(kSpecial.text);
}

// The variant is the answer for an operand of the same kind.
template <const Special& kSpecial>
Error compare(Call& call) {
    Value& other = *ZAV_TRY(call.operand());
    const bool same =
        other.kind() == Kind::Object ? is(kSpecial, other.object()) : other.kind() == kSpecial.unboxed;
    return call.answer_boolean(same == call.variant<bool>());
}

template <const Special& kSpecial>
Error define() {
    static constexpr Method kMethods[] = {
        {"init", mark<kSpecial>, kLifecycle},
        {"to_s", text<kSpecial>},
        {"==", compare<kSpecial>, 0, true},
        {"!=", compare<kSpecial>, 0, false},
    };
    ZAV_TRY(define_class(kSpecial.klass, kSpecial.class_name, ZavObjectClass, kMethods));
    ZAV_TRY(Creation(kSpecial.shared, ZAV_OBJ_KEEP, nullptr, ZavObjectsPool)
                .deliver(instantiate(*kSpecial.klass)));
    *kSpecial.node = zav_ast_newast(AST_TYPE_OBJECT, *kSpecial.shared, nullptr, nullptr, ZavObjectsPool);
    return {};
}

}  // namespace
}  // namespace zav

using namespace zav;

zavkl_error_t* zav_spobj_engine_init(apr_pool_t*) {
    for (const auto step : {define<kNil>, define<kTrue>, define<kFalse>}) {
        ZAV_TRY(step(), "Cannot initialize special objects engine.");
    }
    ZavNilAast = zav_ast_newast(AST_TYPE_VALUES, ZavNilObject, nullptr, nullptr, ZavObjectsPool);
    return nullptr;
}

zavkl_error_t* zav_spobj_engine_init2(apr_pool_t*) {
    return nullptr;
}

zavkl_error_t* zav_nil_instance_create(zavkl_obj_t** out, uint32_t flags, zav_parser_t* parser,
                                       apr_pool_t* pool, apr_pool_t*) {
    return Creation(out, flags, parser, pool).deliver(instantiate(ZavNilClass));
}

zavkl_error_t* zav_true_instance_create(zavkl_obj_t** out, uint32_t flags, zav_parser_t* parser,
                                        apr_pool_t* pool, apr_pool_t*) {
    return Creation(out, flags, parser, pool).deliver(instantiate(ZavTrueClass));
}

zavkl_error_t* zav_false_instance_create(zavkl_obj_t** out, uint32_t flags, zav_parser_t* parser,
                                         apr_pool_t* pool, apr_pool_t*) {
    return Creation(out, flags, parser, pool).deliver(instantiate(ZavFalseClass));
}

int zav_nil_object(zavkl_obj_t* object) {
    return is(kNil, object);
}

int zav_true_object(zavkl_obj_t* object) {
    return is(kTrue, object);
}

int zav_false_object(zavkl_obj_t* object) {
    return is(kFalse, object);
}
