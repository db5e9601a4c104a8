// Starting and stopping the object engine: the main object and the three core classes. Everything else
// that a script finds at its start comes from the table behind start_builtins().
#include <zavxx/owners.hpp>

#include "engine/dispatch/lookup.hpp"
#include "engine/native/call.hpp"
#include "engine/objects/heap.hpp"

using namespace zav;

apr_pool_t* ZavObjectsPool = nullptr;
zavkl_obj_t* ZavMainObject = nullptr;
zavkl_obj_t* ZavObjectClass = nullptr;
zavkl_obj_t* ZavPackageClass = nullptr;
zavkl_obj_t* ZavMainClass = nullptr;
uint32_t ZavObjChanSignal = 0;
uint32_t ZavCheckDelObjSignal = 0;
uint32_t ZavParserEocSignal = 0;

namespace {

bool started = false;

Error define_core() {
    ZAV_TRY(zav_obj_create(&ZavMainObject, 0, nullptr, ZAV_OBJ_KEEP, nullptr, nullptr, ZavObjectsPool));
    pin(as_object(ZavMainObject));
    ZAV_TRY(connect_loop_sweep());

    ZAV_TRY(define_class(&ZavObjectClass, "Object", nullptr, {}));
    ZAV_TRY(define_class(&ZavPackageClass, "Package", ZavObjectClass, {}));
    ZAV_TRY(define_class(&ZavMainClass, "Class", ZavPackageClass, {}));
    for (zavkl_obj_t* klass : {ZavObjectClass, ZavPackageClass, ZavMainClass}) {
        ZAV_TRY(zav_obj_set_class(klass, ZavMainClass));
    }
    return zav_obj_set_class(ZavMainObject, ZavObjectClass);
}

Error start(zav_hostctx_t* host, apr_pool_t* parent) {
    const Pool temporary = ZAV_TRY(create_pool(parent));
    ZavObjectsPool = ZAV_TRY(create_pool(parent, "ZavObjectsPool")).release();
    ZAV_TRY(zav_objdtyp_init(parent));
    ZAV_TRY(register_signal(&ZavObjChanSignal));
    ZAV_TRY(register_signal(&ZavCheckDelObjSignal));
    start_heap();
    ZAV_TRY(define_core());
    ZAV_TRY(start_builtins(host, parent, temporary.get()));

    // Being pinned, the shared objects are never found on the evaluator's slow path of a last pin.
    for (zavkl_obj_t* shared : {ZavNilObject, ZavTrueObject, ZavFalseObject}) pin(as_object(shared));
    review_shortcuts();
    return {};
}

}  // namespace

zavkl_error_t* zav_obj_engine_init(zav_hostctx_t* host, apr_pool_t* parent) {
    if (started) return nullptr;
    const ParserScope scope(nullptr);
    ZAV_TRY(start(host, parent), "Cannot initialize objects engine.");
    started = true;
    return nullptr;
}

zavkl_error_t* zav_obj_engine_terminate(void) {
    if (!std::exchange(started, false)) return nullptr;
    shut_down_objects();
    forget_heap();
    ++runtime.epoch;
    ZavMainObject = ZavObjectClass = ZavPackageClass = ZavMainClass = nullptr;
    return nullptr;
}
