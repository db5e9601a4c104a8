// The C API of vectors and matrices; what scripts can see is in tests/scripts/vectors.
#include <zav/datatype.h>
#include <zav/errors.h>
#include <zav/fmatrix.h>
#include <zav/fvector.h>
#include <zav/ivector.h>
#include <zav/object.h>
#include <zavkl/mem.h>
#include <zavkl/signal.h>

#include <vector>

#include "tests/support/interpreter.hpp"

namespace zav::test {
namespace {

using testing::ElementsAre;
using testing::StartsWith;

// Drives vectors and matrices through their C functions and checks contents, error codes and the
// number of change signals. Each test puts its object in object_, and the tests of writers then
// call count_changes(), so that a successful write raises changes_ by one and a refused one leaves
// both the count and the contents alone. doubles() and matrix() read the contents back for
// comparison.
constexpr size_t kTooMany = size_t{1} << 60;

class Containers : public InterpreterTest {
protected:
    // The body runs before the members are destroyed, so the object goes while pool_, from which
    // it was made, still exists.
    ~Containers() override {
        if (object_) zav_obj_checkdel(object_, 0, nullptr);
    }

    void count_changes() {
        const auto count = [](zavkl_obj_t*, int32_t, void*, void* changes, void*) {
            ++*static_cast<int*>(changes);
        };
        ASSERT_OK(zavkl_obj_connect(object_, ZavObjChanSignal, ZavMainObject, count, &changes_));
    }

    std::vector<double> doubles() {
        size_t size = 0;
        double* data = nullptr;
        EXPECT_OK(zav_fvc_get_data_ptr(object_, &size, &data));
        return {data, data + size};
    }

    // The rows come as a copy that the caller must free. An empty matrix may give no copy, and
    // rows - 1 would wrap around for zero rows.
    std::vector<std::vector<double>> matrix() {
        size_t rows = 0, columns = 0;
        double** copy = nullptr;
        EXPECT_OK(zav_fmc_get_data(object_, &rows, &columns, &copy));
        std::vector<std::vector<double>> result;
        for (size_t i = 0; i < rows; ++i) result.emplace_back(copy[i], copy[i] + columns);
        if (copy) zavkl_mem_matrix_free(reinterpret_cast<void**>(copy), sizeof(double), 0, rows - 1, 0);
        return result;
    }

    Pool pool_ = new_pool();
    zavkl_obj_t* object_ = nullptr;
    int changes_ = 0;
};

TEST_F(Containers, VectorWritersSignalOrChangeNothing) {
    ASSERT_OK(zav_fvc_instance_create_range(&object_, 3, 1, 0.5, 0, nullptr, ZavObjectsPool, pool_.get()));
    count_changes();
    ASSERT_OK(zav_fvc_resize(object_, 4));
    EXPECT_THAT(printed(zav_fvc_resize(object_, kTooMany)),
                StartsWith("Error(120012): Cannot resize fvector"));
    // 2^60 doubles need 2^63 bytes, a number that still fits size_t, so it is the allocation that
    // fails and not the multiplication that wraps.
    EXPECT_EQ(code_of(zav_fvc_set_data_range(object_, kTooMany, 0, 1)), ZAVKL_EC_MEM_ALLOC);
    EXPECT_THAT(doubles(), ElementsAre(1, 1.5, 2, 0));

    zavml_vector_t** cell = static_cast<zavml_vector_t**>(zav_obj_get_data(object_, ZAV_DTYPE_VECTOR));
    // The source lies inside the vector's own storage, so the new contents must be taken before
    // the old ones are released. From 1, 1.5, 2, 0 the two elements after the first remain.
    ASSERT_OK(zav_fvc_set_data(object_, 2, (*cell)->doubles + 1));
    EXPECT_THAT(doubles(), ElementsAre(1.5, 2));
    ASSERT_OK(zav_fvc_set_data(object_, 0, nullptr));
    // cell is the address of the object's pointer, not of the vector, so it stays usable when the
    // vector is replaced or dropped.
    EXPECT_EQ(*cell, nullptr);
    // One signal each for the resize to 4 and the two zav_fvc_set_data() calls; the two refused
    // requests add none.
    EXPECT_EQ(changes_, 3);
}

TEST_F(Containers, VectorReadersCopyAndCheckTheElementType) {
    const int64_t values[] = {INT64_MIN, 7};
    ASSERT_OK(zav_ivc_instance_create(&object_, 2, values, 0, nullptr, ZavObjectsPool, pool_.get()));
    ASSERT_OK(zav_ivc_append_number(object_, 8));

    size_t size = 0;
    int64_t* copy = nullptr;
    ASSERT_OK(zav_ivc_get_data(object_, &size, &copy));
    const Malloced<int64_t> owner(copy);
    // The object now holds only 7, while the copy taken before keeps its three elements.
    ASSERT_OK(zav_ivc_set_data(object_, 1, values + 1));
    EXPECT_THAT(std::vector(copy, copy + size), ElementsAre(INT64_MIN, 7, 8));

    // size is 3 and data is not null here, so the checks below show that a refused call resets
    // both.
    double stale = 0, *data = &stale;
    EXPECT_EQ(code_of(zav_fvc_get_data_ptr(object_, &size, &data)), ZavWrongObjTypeEC);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(code_of(zav_ivc_append_number(ZavMainObject, 1)), ZavWrongObjTypeEC);
}

TEST_F(Containers, MatrixWritersSignalOrChangeNothing) {
    double values[] = {1, 2, 3, 4, 5, 6};
    // The rows are out of order in memory, so they have to be followed by pointer: the matrix
    // starts as 4, 5 and 1, 2.
    double* rows[] = {values + 3, values};
    ASSERT_OK(zav_fmc_instance_create(&object_, 2, 2, rows, 0, nullptr, ZavObjectsPool, pool_.get()));
    count_changes();
    // Null data reshapes what is there: the first row keeps 4, 5 and gains a zero, and the second
    // is dropped.
    ASSERT_OK(zav_fmc_set_data(object_, 1, 3, nullptr));
    EXPECT_THAT(matrix(), ElementsAre(ElementsAre(4, 5, 0)));

    ASSERT_OK(zav_fmc_set_data_from_vector(object_, 2, 3, values, ZAV_FMC_BY_COLUMNS));
    EXPECT_EQ(code_of(zav_fmc_set_data_from_vector(object_, 1, 1, values, 3)), ZavInternalEC);
    EXPECT_EQ(code_of(zav_fmc_set_data_all_same(object_, kTooMany, 1, 0)), ZAVKL_EC_MEM_ALLOC);
    EXPECT_THAT(matrix(), ElementsAre(ElementsAre(1, 3, 5), ElementsAre(2, 4, 6)));

    ASSERT_OK(zav_fmc_set_data_all_same(object_, 2, 1, 9));
    double** own = nullptr;
    ASSERT_OK(
        zav_fmc_get_data_ptr(object_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &own));
    // This writes straight into the matrix and sends no signal, so it is not among the four
    // changes counted below.
    own[1][0] = 8;
    EXPECT_THAT(matrix(), ElementsAre(ElementsAre(9), ElementsAre(8)));

    ASSERT_OK(zav_fmc_set_data(object_, 0, 3, rows));
    EXPECT_THAT(matrix(), ElementsAre());
    EXPECT_EQ(changes_, 4);
    EXPECT_EQ(code_of(zav_fmc_mpi_distribute(ZavMainObject)), ZavWrongObjTypeEC);
}

}  // namespace
}  // namespace zav::test
