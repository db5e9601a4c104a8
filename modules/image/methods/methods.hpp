// The methods of ::Media::Image. The table in module.cpp gives them their names and, where all failures of
// one share it, their context sentence.
#pragma once

#include "modules/image/methods/call.hpp"

namespace zav::img {

// lifecycle.cpp
Error image_init_internal(const Call& call);
// The one method that invoke() in module.cpp still runs while the module is stopped, so it must
// not count on a started engine.
Error image_fini(const Call& call);

// basics.cpp
Error image_size(const Call& call);
Error image_set_size(const Call& call);
Error image_width(const Call& call);
Error image_height(const Call& call);
Error image_resolution(const Call& call);
Error image_set_resolution(const Call& call);
Error image_set_data(const Call& call);
// Registered twice, as "set_random_gauss" with ZAVM_CONV_NEW and with "!" as ZAVM_CONV_INPLACE.
Error image_set_random_gauss(const Call& call);
Error image_invert_pixels(const Call& call);

// printing.cpp
Error image_inspect(const Call& call);
Error image_print_info(const Call& call);
Error image_print_data(const Call& call);

// exchange.cpp
Error image_import_bitarr(const Call& call);
Error image_import_fmat(const Call& call);
Error image_import_tiff(const Call& call);
Error image_import_basimg(const Call& call);
Error image_export_tiff(const Call& call);

// measures.cpp
enum : uint32_t { kCompareEqual = 1, kCompareUnequal = 2 };
// Serves five names. The variant is the set of ZAVM_STAT_ values asked for: one for "min", "max",
// "average" or "stdev", six for "statistics".
Error image_statistics(const Call& call);
Error image_sumsqr(const Call& call);
Error image_entropy(const Call& call);
Error image_threshold(const Call& call);
Error image_active_pixels(const Call& call);
Error image_mask_values(const Call& call);
Error image_mask_outliers_zscore(const Call& call);
// Registered as "==" and "!="; the variant, kCompareEqual or kCompareUnequal, tells them apart.
Error image_compare(const Call& call);

// transforms.cpp
Error image_arith(const Call& call);
// The variant is the ZAVM_ARITH_ operation of "+", "-" or "*", so there is no form with "!" and
// the result is a new image.
Error image_abs(const Call& call);
// From here on each function has two rows in the table, ZAVM_CONV_NEW for the plain name and
// ZAVM_CONV_INPLACE for the one with "!".
Error image_scale_data(const Call& call);
Error image_normalize_minmax(const Call& call);
Error image_convert(const Call& call);
Error image_equalize(const Call& call);
Error image_to_logri(const Call& call);
Error image_from_logri(const Call& call);
Error image_to_fujiri(const Call& call);
Error image_from_fujiri(const Call& call);
Error image_to_powri(const Call& call);
Error image_from_powri(const Call& call);

}  // namespace zav::img
