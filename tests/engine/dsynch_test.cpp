// Script variables bound to native storage.
#include <zav/dsynch.h>
#include <zavkl/bitarr.h>

#include "tests/engine/fixture.hpp"

namespace zav::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Binds the variables v and w of one script object to C storage and checks when that storage is
// refreshed. bind() registers one kind with its target slots and a callback that counts in
// refreshes, and run() executes statements inside the object, so that @v and @w there are the
// bound variables. Assigning a variable, or changing the value it holds, must then show up in the
// storage. The starting values, such as 99 in count, reveal whether anything was written at all.
class Bindings : public EngineTest {
protected:
    // The members are initialized before this body runs, so owner already exists although it is
    // declared further down.
    Bindings() {
        for (const char* name : {"v", "w"})
            EXPECT_OK(zav_obj_add_variable(owner, name, nullptr, nullptr, nullptr));
    }

    zavkl_error_t* bind(const char* name, uint32_t kind, std::vector<void*> targets,
                        apr_pool_t* home = nullptr) {
        // The list of targets dies when bind() returns, so the library may read it only during the
        // call. The storage the targets point to, and refreshes, are used for as long as the
        // binding lasts.
        void* descriptor = targets.data();
        const zav_dsynch_fn callback = [](void* counter) { ++*static_cast<int*>(counter); };
        void* data = &refreshes;
        return zav_obj_var_dsynch_add(owner, name, &kind, &descriptor, &callback, &data, 1, nullptr, nullptr,
                                      home ? home : zavkl_obj_get_pool(owner));
    }

    void run(const std::string& statements) {
        EXPECT_EQ(run_with(owner, "object it\n" + statements + "\nend"), "");
    }

    zavkl_obj_t* variable() { return zav_obj_get_variable(owner, "v"); }

    zavkl_obj_t* owner = create(ZavObjectClass, ZAV_OBJ_KEEP);
    int refreshes = 0;
    size_t count = 99;
    int64_t* integers = nullptr;
};

TEST_F(Bindings, EachKindReadsItsOwnClassAndZeroForAnother) {
    int64_t integer = -1;
    double real = -1;
    size_t rows = 0;
    size_t columns = 0;
    double** matrix = nullptr;
    zavkl_bitarr_t* bits = nullptr;
    run("@v = 5");
    ASSERT_OK(bind("v", ZAV_DSYNCH_INT, {&integer}));
    ASSERT_OK(bind("v", ZAV_DSYNCH_DOUBLE, {&real}));
    // A matrix takes eight slots, and those that are null are skipped.
    ASSERT_OK(bind("v", ZAV_DSYNCH_FMATRIX,
                   {nullptr, nullptr, nullptr, nullptr, nullptr, &rows, &columns, &matrix}));
    ASSERT_OK(bind("v", ZAV_DSYNCH_BITARRAY, {&bits}));
    // Adding a binding refreshes it at once when the variable has a value, hence four refreshes
    // for four bindings. The double gets 0 because the value is an Integer.
    EXPECT_EQ(std::tuple(integer, real, refreshes), std::tuple(5, 0.0, 4));
    run("@v += 1");
    EXPECT_EQ(integer, 6);
    run("@v = 2.5");
    EXPECT_EQ(std::tuple(integer, real), std::tuple(0, 2.5));
    run("@v = FMatrix.new(2, 3)\n@v[1, 2] = 4.0");
    ASSERT_EQ(std::tuple(rows, columns), std::tuple(2U, 3U));
    EXPECT_EQ(matrix[1][2], 4.0);
    run("@v = BitArray.new(9)");
    EXPECT_NE(bits, nullptr);
    EXPECT_EQ(matrix, nullptr);
    run("@v = nil");
    EXPECT_EQ(bits, nullptr);
}

TEST_F(Bindings, OnlyTheCurrentValueRefreshesAndTwoBindingsMayShareIt) {
    size_t other_count = 0;
    int64_t* others = nullptr;
    ASSERT_OK(bind("v", ZAV_DSYNCH_IVECTOR, {&count, &integers}));
    ASSERT_OK(bind("w", ZAV_DSYNCH_IVECTOR, {&other_count, &others}));
    // Neither variable has a value yet, so adding the bindings wrote nothing.
    EXPECT_EQ(count, 99U);
    // The append changes the vector in place, without an assignment, and must reach both bindings.
    run("@v = @w = [1, 2].to_iv()\n@v << 3");
    EXPECT_THAT(std::vector(integers, integers + count), ElementsAre(1, 2, 3));
    EXPECT_EQ(other_count, 3U);
    // v has moved on to another vector, so the change to the old one refreshes only w.
    run("@v = [7].to_iv()\n@w << 4");
    EXPECT_THAT(std::vector(integers, integers + count), ElementsAre(7));
    EXPECT_THAT(std::vector(others, others + other_count), ElementsAre(1, 2, 3, 4));
}

TEST_F(Bindings, StorageNeverPointsIntoDataThatIsGone) {
    ASSERT_OK(bind("v", ZAV_DSYNCH_IVECTOR, {&count, &integers}));
    // Four ways for the data to go: the value is finalized, the value is deleted, the variable is
    // assigned null, the variable itself is deleted. The last must stay last, since each round
    // begins by assigning to the variable.
    const std::function<void()> ends[] = {
        [&] { run("@v.fini()"); },
        [&] { EXPECT_OK(zav_obj_delete(zav_var_get_object(variable()), nullptr)); },
        [&] { EXPECT_OK(zav_var_assign(variable(), nullptr, nullptr)); },
        [&] { zav_obj_del_variable(owner, "v"); },
    };
    for (const auto& end : ends) {
        run("@v = [1].to_iv()");
        EXPECT_EQ(count, 1U);
        end();
        EXPECT_EQ(std::tuple(count, integers), std::tuple(0U, nullptr));
    }
}

TEST_F(Bindings, AnUnreadableValueIsReportedAndGivesZeros) {
    ASSERT_OK(bind("v", ZAV_DSYNCH_IVECTOR, {&count, &integers}));
    run("@v = [1].to_iv()");
    testing::internal::CaptureStderr();
    // The script itself does not fail; the error goes to the standard error stream and the storage
    // is zeroed, so no pointer to the earlier vector remains.
    run("@v = [1.5].to_fv()");
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("Wrong type of Zav object."));
    EXPECT_EQ(std::tuple(count, integers), std::tuple(0U, nullptr));
}

TEST_F(Bindings, ArraysAreFilledAsFarAsTheCountSlotAllows) {
    double reals[] = {-1, -1, -1};
    size_t sizes[] = {9, 9, 9};
    double* vectors[3] = {};
    void* arrays[] = {reals, sizes, vectors};
    // These slots hold the address of a pointer to each array, one level more than for single
    // values. The vector kind takes two neighbouring slots, for the sizes and for the data.
    void* targets[] = {&count, &arrays[0], &arrays[1], &arrays[2]};
    // The count comes first in kinds, so its callback can lower the number before the array is
    // filled: three elements become 2, and the third slot keeps its old value.
    const zav_dsynch_fn callbacks[] = {
        [](void* room) { *static_cast<size_t*>(room) = std::min<size_t>(*static_cast<size_t*>(room), 2); },
        nullptr};
    void* const data[] = {&count, nullptr};
    for (const auto& [name, kind, first] :
         {std::tuple("v", ZAV_DSYNCH_FLOAT_ARRAY, 1), {"w", ZAV_DSYNCH_FVECTOR_ARRAY, 2}}) {
        const uint32_t kinds[] = {ZAV_DSYNCH_ARRAY_COUNT, kind};
        void* const descriptors[] = {&targets[0], &targets[first]};
        ASSERT_OK(zav_obj_var_dsynch_add(owner, name, kinds, descriptors, callbacks, data, 2, nullptr,
                                         nullptr, pool()));
    }
    run("@v = [1.5, 2.5, 3.5]\n@v = nil");
    // Assigning nil left the array as it was, so only the count tells how much of it is valid.
    EXPECT_THAT(reals, ElementsAre(1.5, 2.5, -1));

    run("@w = [[4.5].to_fv(), FVector.new(2), FVector.new(3)]");
    ASSERT_THAT(sizes, ElementsAre(1, 2, 9));
    EXPECT_EQ(vectors[0][0], 4.5);
    // Only an element changes here, not the Array, and its slots must still be cleared.
    run("@w[0].fini()");
    EXPECT_EQ(std::tuple(sizes[0], vectors[0]), std::tuple(0U, nullptr));
}

TEST_F(Bindings, ABindingEndsWithItsPoolAndIsSilentWhileItsObjectDies) {
    Pool home = new_pool();
    ASSERT_OK(bind("v", ZAV_DSYNCH_ARRAY_COUNT, {&count}, home.get()));
    // Destroying the pool removes the binding, so the assignment below leaves count at 99.
    home.reset();
    run("@v = @w = [1]");
    EXPECT_EQ(count, 99U);

    ASSERT_OK(bind("w", ZAV_DSYNCH_ARRAY_COUNT, {&count}));
    ASSERT_OK(zav_obj_delete(owner, nullptr));
    // The single refresh comes from adding the binding to w, which already held one element.
    // Deleting the owner adds none and leaves the count at 1.
    EXPECT_EQ(std::tuple(count, refreshes), std::tuple(1U, 1));
}

TEST_F(Bindings, BadRequestsAreRefused) {
    const std::string context = "Cannot add variable for data synchronization.|";
    EXPECT_EQ(messages(bind("none", ZAV_DSYNCH_INT, {&count})), context + "Variable 'none' not found.");
    // There are no targets here, so the kind has to be rejected before any slot is read. 0 and 10
    // lie outside the known kinds.
    EXPECT_EQ(messages(bind("v", 0, {})), context + "Unrecognized data type (0)");
    EXPECT_EQ(messages(bind("v", 10, {})), context + "Unrecognized data type (10)");
    EXPECT_EQ(messages(zav_obj_var_dsynch_add(owner, "v", nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                                              nullptr, pool())),
              context + "No data types defined.");
}

}  // namespace
}  // namespace zav::test
