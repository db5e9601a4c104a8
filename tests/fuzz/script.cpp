// Runs the input as a script, between a start and a stop of the libraries, without anything that reaches
// outside the process.
#include <unistd.h>
#include <zav/config.h>
#include <zav/fmatrix.h>
#include <zav/method.h>
#include <zav/object.h>
#include <zavkl/library.h>
#include <zavkl/signal.h>

#include <cstring>

#include "tests/fuzz/fuzzer.hpp"
#include "tests/support/libraries.hpp"

namespace zav::test {
namespace {

constexpr int kMostIterations = 3000;
int iterations = 0;

// An endless loop is no finding.
void count_iteration(zavkl_obj_t*, int32_t, void*, void*, void*) {
    if (++iterations > kMostIterations) _exit(EXIT_SUCCESS);
}

// Nor is a String that outgrows the memory, which is fatal by design.
void on_malfunction(zavkl_error_t* chain) {
    if (chain && chain->message && std::strcmp(chain->message, "Cannot allocate memory for string.") == 0)
        _exit(EXIT_SUCCESS);
    must(chain);
}

}  // namespace

void fuzz(const char* path) {
    zavkl_error_set_malfunction_handler(on_malfunction);
    must(start_libraries(zavkl_pool));
    for (const char* name : {"system", "test_calce", "test_calcdere", "loadmod", "unloadmod", "import",
                             "import_once", "include", "Platform"}) {
        zav_obj_del_variable(ZavMainObject, name);
    }
    zav_class_del_method(ZavFMatrixClass, "export_tiff");

    iterations = 0;
    must(zavkl_obj_connect(ZavMainObject, ZavCheckDelObjSignal, ZavMainObject, count_iteration, nullptr));
    ZavPrintLastExprResult = 1;
    must(run_session(path, "/dev/null"));
    must(stop_libraries());
}

}  // namespace zav::test
