// The plug-in's descriptor, its start and stop, and the table of its methods.
//
// The loader keeps the code in memory after the stop, and the methods stay on the class. They then raise,
// except for "fini", so that the images that are left still free their pixels. A later start takes up the
// same data type and the same methods, and those images work again.
#include <zav/func.h>
#include <zav/method.h>
#include <zav/module.h>
#include <zav/object.h>
#include <zav/parser.h>
#include <zavkl/signal.h>
#include <zavm/image_files.h>

#include "modules/image/methods/methods.hpp"

using namespace zav;
using namespace zav::img;

// Binds the methods to the class ::Media::Image and starts and stops the engine. Each row of
// kMethods is registered with the same function, invoke, and the row's address as its data, which
// is how a call finds its function, variant and context again. start() registers the data type,
// looks up the class, adds the methods if this class does not have them yet, starts the TIFF
// engine and then sets `running`; the shutdown clears that flag before anything else. ImageClass
// keeps its value over a stop, so that the next start can recognise the class.
uint32_t ModtImage;
zavkl_obj_t* ImageClass;

namespace {

// Skewness and kurtosis have no method of their own and are asked for only through this set.
constexpr uint32_t kAllStatistics = ZAVM_STAT_AVERAGE | ZAVM_STAT_STDEV | ZAVM_STAT_SKEWNESS |
                                    ZAVM_STAT_KURTOSIS | ZAVM_STAT_MIN | ZAVM_STAT_MAX;

// One name on the script side. Rows may share a function and differ in the variant, as "min" and
// "max" do.
struct Method {
    uint32_t variant;  // first, so that the row's address also serves as that of the method data
    const char* name;
    Error (*function)(const Call&);
    // If null, invoke() passes errors on unchanged. Functions such as image_convert then add a
    // sentence themselves, to some of their failures only.
    const char* context = nullptr;
    uint32_t flags = 0;
};

// Each of these sentences serves two rows, for example "to_powri" and "to_powri!", so that both
// forms fail with the same words.
constexpr const char* kToPower = "Cannot convert grayscale image to power relative intensity image.";
constexpr const char* kFromPower = "Cannot convert pow relative intensity image to grayscale image.";
constexpr const char* kToFuji = "Cannot convert grayscale image to Fuji relative intensity image.";
constexpr const char* kFromFuji = "Cannot convert Fuji relative intensity image to grayscale image.";
constexpr const char* kToLog = "Cannot convert grayscale image to log relative intensity image.";
constexpr const char* kFromLog = "Cannot convert log relative intensity image to grayscale image.";
constexpr const char* kScale = "Cannot scale image data.";
constexpr const char* kNormalize = "Cannot min-max normalize image data.";
constexpr const char* kAbs = "Cannot convert image data to absolute values.";
constexpr const char* kGauss = "Cannot set random numbers from Gaussian distribution.";
constexpr const char* kCompare = "Cannot compare image.";

// The rows must have static storage, because equip() hands out their addresses and the methods
// outlive the start that added them. The variant has to suit the function in the same row: nothing
// checks that a ZAVM_CONV_ value does not end up with a function that expects a ZAVM_ARITH_ one.
constexpr Method kMethods[] = {
    {0, "image_init_internal", image_init_internal, nullptr, ZAV_FUNC_LIFECYCLE},
    {0, "fini", image_fini, nullptr, ZAV_FUNC_LIFECYCLE},
    {0, "import_bitarr", image_import_bitarr},
    {0, "import_fmat", image_import_fmat},
    {0, "import_tiff", image_import_tiff},
    {0, "import_basimg", image_import_basimg},
    {0, "export_tiff", image_export_tiff, "Cannot export data to TIFF image."},
    {0, "inspect", image_inspect},
    {0, "print_info", image_print_info},
    {0, "print_data", image_print_data},
    {0, "entropy", image_entropy},
    {kAllStatistics, "statistics", image_statistics},
    {ZAVM_STAT_MIN, "min", image_statistics},
    {ZAVM_STAT_MAX, "max", image_statistics},
    {ZAVM_STAT_AVERAGE, "average", image_statistics},
    {ZAVM_STAT_STDEV, "stdev", image_statistics},
    {ZAVM_CONV_NEW, "to_powri", image_to_powri, kToPower},
    {ZAVM_CONV_INPLACE, "to_powri!", image_to_powri, kToPower},
    {ZAVM_CONV_NEW, "from_powri", image_from_powri, kFromPower},
    {ZAVM_CONV_INPLACE, "from_powri!", image_from_powri, kFromPower},
    {ZAVM_CONV_NEW, "to_fujiri", image_to_fujiri, kToFuji},
    {ZAVM_CONV_INPLACE, "to_fujiri!", image_to_fujiri, kToFuji},
    {ZAVM_CONV_NEW, "from_fujiri", image_from_fujiri, kFromFuji},
    {ZAVM_CONV_INPLACE, "from_fujiri!", image_from_fujiri, kFromFuji},
    {ZAVM_CONV_NEW, "to_logri", image_to_logri, kToLog},
    {ZAVM_CONV_INPLACE, "to_logri!", image_to_logri, kToLog},
    {ZAVM_CONV_NEW, "from_logri", image_from_logri, kFromLog},
    {ZAVM_CONV_INPLACE, "from_logri!", image_from_logri, kFromLog},
    {ZAVM_CONV_NEW, "scale_data", image_scale_data, kScale},
    {ZAVM_CONV_INPLACE, "scale_data!", image_scale_data, kScale},
    {ZAVM_CONV_NEW, "normalize_minmax", image_normalize_minmax, kNormalize},
    {ZAVM_CONV_INPLACE, "normalize_minmax!", image_normalize_minmax, kNormalize},
    {ZAVM_CONV_NEW, "abs", image_abs, kAbs},
    {ZAVM_CONV_INPLACE, "abs!", image_abs, kAbs},
    {0, "mask_outliers_zscore", image_mask_outliers_zscore},
    {0, "mask_values", image_mask_values, "Cannot create mask for pixel values."},
    {0, "active_pixels", image_active_pixels},
    {0, "threshold", image_threshold},
    {0, "invert_pixels", image_invert_pixels},
    {0, "size", image_size},
    {0, "set_size", image_set_size, "Cannot set size for image."},
    {0, "width", image_width},
    {0, "height", image_height},
    {0, "resolution", image_resolution},
    {0, "set_resolution", image_set_resolution, "Cannot set resolution for image."},
    {0, "set_data", image_set_data, "Cannot set image data."},
    {ZAVM_CONV_NEW, "set_random_gauss", image_set_random_gauss, kGauss},
    {ZAVM_CONV_INPLACE, "set_random_gauss!", image_set_random_gauss, kGauss},
    {ZAVM_ARITH_ADD, "+", image_arith},
    {ZAVM_ARITH_SUB, "-", image_arith},
    {ZAVM_ARITH_MUL, "*", image_arith},
    {ZAVM_CONV_NEW, "convert", image_convert},
    {ZAVM_CONV_INPLACE, "convert!", image_convert},
    {ZAVM_CONV_NEW, "equalize", image_equalize},
    {ZAVM_CONV_INPLACE, "equalize!", image_equalize},
    {kCompareEqual, "==", image_compare, kCompare},
    {kCompareUnequal, "!=", image_compare, kCompare},
    {0, "sumsqr", image_sumsqr},
};

// Set as the last step of start(), so a first start that fails on the way leaves the methods
// refused.
bool running = false;

// The entry point of all methods. `row` is the address that equip() registered, and the cast gives
// back the const that had to be removed there.
zavkl_error_t* invoke(zavkl_obj_t* self, zav_ast_t* arguments, zav_ast_t** result, void* row,
                      zav_parser_t* parser, apr_pool_t* pool) {
    const Method& method = *static_cast<const Method*>(row);
    if (!running && method.function != image_fini) return fail(ZavModuleEC, "Module 'image' is not loaded.");
    const Error error = method.function({self, arguments, result, method.variant, parser, pool});
    // Successes pass through wrap() as well, so it has to leave them as they are.
    return method.context ? error.wrap(method.context) : error;
}

// Forgetting the destroyed class makes the next start equip the one it finds. Otherwise a new
// class that happened to get the old address would pass for equipped and stay without methods. The
// comparison keeps the end of an earlier class from clearing the pointer to a later one.
void image_class_gone_slot(zavkl_obj_t* klass, int32_t, void*, void*, void*) {
    if (ImageClass == klass) ImageClass = nullptr;
}

// The methods are registered with ZavObjectsPool and not just the temporary pool, since they
// remain on the class after the start and even after a stop. If a row fails, the rest are skipped
// and the caller does not record the class.
Error equip(zavkl_obj_t* klass, zav_parser_t* parser, apr_pool_t* temporary) {
    for (const Method& method : kMethods) {
        ZAV_TRY(zav_class_add_method_cfunc_i(klass, method.name, invoke, 0, nullptr,
                                             const_cast<Method*>(&method), method.flags, 0, nullptr, parser,
                                             ZavObjectsPool, temporary));
    }
    return zavkl_obj_connect(klass, ZAVKL_SIG_DESTROYED, klass, image_class_gone_slot, nullptr);
}

Error start(zav_parser_t* parser, apr_pool_t* temporary) {
    ZAV_TRY(zav_objdtyp_register(&ModtImage, "image"));
    zavkl_obj_t* klass = nullptr;
    ZAV_TRY(zav_parse_get_obj_from_path("::Media::Image", nullptr, &klass));
    // On a restart with the same class its methods are still there and this step is skipped.
    // ImageClass is assigned only after equip() has succeeded, so after a failure halfway the next
    // start goes through the rows from the beginning.
    if (klass != ImageClass) ZAV_TRY(equip(klass, parser, temporary));
    ImageClass = klass;
    ZAV_TRY(imgtiff_engine_init(parser, temporary));
    running = true;
    return {};
}

// Adds an outer sentence to the one from image_engine_init, so a failed load tells both the module
// and the class.
zavkl_error_t* image_module_init(zav_moddesc_t*, zav_parser_t* parser, apr_pool_t* temporary) {
    return Error(image_engine_init(parser, temporary)).wrap("Cannot initialize image module.");
}

zavkl_error_t* image_module_fini(zav_moddesc_t*, void*) {
    return Error(image_engine_shutdown()).wrap("Cannot finalize image module.");
}

}  // namespace

// The loader gets the start and the stop from here; both functions do no more than call the engine
// functions below and add their context.
ZAVKL_BEGIN_API
zav_moddesc_t image = {ZAV_MODULE_INTERFACE_MAJOR, ZAV_MODULE_INTERFACE_MINOR, nullptr,          nullptr,
                       ZAV_MODULE_SIGNATURE,       image_module_init,          image_module_fini};
ZAVKL_END_API

zavkl_error_t* image_engine_init(zav_parser_t* parser, apr_pool_t* temporary) {
    return start(parser, temporary).wrap("Cannot initialize Image class.");
}

// The flag falls first, so methods are already refused when the data type goes, and they stay
// refused if a later step fails. ImageClass is left alone on purpose: start() compares it with the
// class it finds.
zavkl_error_t* image_engine_shutdown() {
    running = false;
    ZAV_TRY(zav_objdtyp_deregister(ModtImage), "Cannot shutdown Image engine.");
    return imgtiff_engine_shutdown();
}

// The three numbers and the string are written out separately, so a new version has to be entered
// in all four functions.
int zavm_image_version_major() {
    return 3;
}

int zavm_image_version_minor() {
    return 0;
}

int zavm_image_version_patch() {
    return 0;
}

const char* zavm_image_version_string() {
    return "3.0.0";
}
