// Imports the input as a typed table, with and without tags, and reads every cell.
#include <zav/dimp.h>
#include <zav/errors.h>
#include <zavkl/library.h>

#include <cstring>
#include <iterator>

#include "tests/fuzz/fuzzer.hpp"

namespace zav::test {
namespace {

// Imports one input twice, first whole and then between tags, and touches each cell of the
// resulting table. The type of a column is an index into both arrays, so their entries must stay
// in the same order.
const char* kNames[] = {"Integer", "Double", "String", "Ignore"};
constexpr uint32_t kCodes[] = {ZAV_DIMP_INTEGER, ZAV_DIMP_DOUBLE, ZAV_DIMP_STRING, ZAV_DIMP_IGNORE};

// Volatile, so that the compiler cannot drop the reads, which are the purpose of the exercise.
volatile double sink;

void read_cell(const zav_dimp_column_t& column, int32_t row) {
    if (kCodes[column.type] == ZAV_DIMP_INTEGER) {
        sink = static_cast<int32_t*>(column.values)[row];
    } else if (kCodes[column.type] == ZAV_DIMP_DOUBLE) {
        sink = static_cast<double*>(column.values)[row];
    } else if (const char* text = static_cast<char**>(column.values)[row]) {
        sink = static_cast<double>(std::strlen(text));
    }
}

void import_table(const char* path, const char* start_tag, const char* end_tag) {
    // Zeroed because the loops below also run after a failed import, when the table may hold no
    // rows or only some.
    zav_dimp_t table{};
    Error(zav_dimp_import(path, start_tag, end_tag, std::size(kNames), kNames, nullptr, kCodes, &table,
                          zavkl_pool))
        .clear();
    for (int32_t row = 0; row < table.rows; ++row) {
        for (int32_t column = 0; column < table.kept_count; ++column)
            read_cell(table.kept_columns[column], row);
    }
}

}  // namespace

void fuzz(const char* path) {
    must(zav_err_engine_init());
    import_table(path, nullptr, nullptr);
    import_table(path, "Begin", "End");
}

}  // namespace zav::test
