// Everything that a script finds defined when it starts, in the order it is defined.
#include <zav/array.h>
#include <zav/bigfloat.h>
#include <zav/biginteger.h>
#include <zav/bitarray.h>
#include <zav/class.h>
#include <zav/comparable.h>
#include <zav/complex.h>
#include <zav/exception.h>
#include <zav/float.h>
#include <zav/fmatrix.h>
#include <zav/func.h>
#include <zav/fvector.h>
#include <zav/globals.h>
#include <zav/group.h>
#include <zav/hash.h>
#include <zav/integer.h>
#include <zav/io.h>
#include <zav/ivector.h>
#include <zav/math.h>
#include <zav/model.h>
#include <zav/mpi.h>
#include <zav/platform.h>
#include <zav/random.h>
#include <zav/rational.h>
#include <zav/string.h>
#include <zav/symbol.h>
#include <zav/time.h>

#include "engine/dispatch/lookup.hpp"

namespace zav {
namespace {

// The methods whose work the evaluator does itself, for as long as scripts leave them alone.
void watch_shortcut_methods() {
    for (zavkl_obj_t* klass : {ZavIntegerClass, ZavFloatClass}) {
        watch_methods(klass, {"init", "+",  "-",   "*", "/", "%",  "&",  "|",  "^",  "<<",
                              ">>",   "-@", "<=>", "<", ">", "<=", ">=", "==", "!=", "to_s"});
    }
    watch_methods(ZavBigIntegerClass, {"init", "+", "-", "*", "/", "<=>", "<", ">", "<=", ">=", "==", "!="});
    watch_methods(ZavComplexClass, {"+", "-", "*", "/"});
    watch_methods(ZavNilClass, {"init", "==", "!="});
    for (zavkl_obj_t* klass : {ZavTrueClass, ZavFalseClass}) watch_methods(klass, {"init"});
    watch_methods(ZavStringClass, {"init", "+", "<<", "length", "<=>", "<", ">", "<=", ">=", "==", "!="});
    watch_methods(ZavSymbolClass, {"<=>", "<", ">", "<=", ">=", "==", "!="});
    for (zavkl_obj_t* klass : {ZavArrayClass, ZavFVectorClass, ZavIVectorClass, ZavFMatrixClass}) {
        watch_methods(klass, {"init", "[]", "[]=", "count", "size"});
    }
    watch_methods(ZavArrayClass, {"<<"});
    watch_methods(ZavFuncClass, {"init", "closure"});
}

}  // namespace

Error start_builtins(zav_hostctx_t* host, apr_pool_t* parent, apr_pool_t* temporary) {
    const std::function<zavkl_error_t*(apr_pool_t*)> steps[] = {
        zav_func_engine_init,
        zav_pkg_engine_init,
        zav_class_engine_init,
        zav_objc_engine_init,
        zav_spobj_engine_init,
        zav_strc_engine_init,
        [&](apr_pool_t* pool) { return zav_symbc_engine_init(parent, pool); },
        [&](apr_pool_t* pool) { return zav_intc_engine_init(host, pool); },
        zav_bigintc_engine_init,
        zav_rational_engine_init,
        zav_complex_engine_init,
        zav_floatc_engine_init,
        zav_bigfloatc_engine_init,
        zav_exc_engine_init,
        zav_arr_engine_init,
        zav_bitarr_engine_init,
        zav_vec_engine_init,
        zav_fvc_engine_init,
        zav_ivc_engine_init,
        zav_mat_engine_init,
        zav_fmc_engine_init,
        zav_group_engine_init,
        zav_timec_engine_init,
        zav_ioc_engine_init,
        zav_filec_engine_init,
        zav_hashc_engine_init,
        zav_comparable_engine_init,
        zav_mathpkg_engine_init,
        zav_rnd_engine_init,
        zav_mpipkg_engine_init,
        zav_platformpkg_engine_init,

        // The second pass, now that every class and package exists.
        zav_spobj_engine_init2,
        zav_intc_engine_init2,
        zav_strc_engine_init2,
        zav_symbc_engine_init2,
        zav_floatc_engine_init2,
        zav_bigintc_engine_init2,
        zav_bigfloatc_engine_init2,
        zav_rational_engine_init2,
        zav_complex_engine_init2,
        zav_arr_engine_init2,
        zav_timec_engine_init2,

        [&](apr_pool_t* pool) { return zav_objglobal_init(host, pool); },
    };
    for (const auto& step : steps) ZAV_TRY(step(temporary));
    watch_shortcut_methods();
    return {};
}

Error stop_builtins() {
    for (const auto stop : {zav_symbc_engine_terminate, zav_strc_engine_terminate, zav_fvc_engine_terminate,
                            zav_ivc_engine_terminate}) {
        ZAV_TRY(stop());
    }
    return {};
}

}  // namespace zav
