// The small registries of libzav-1. Each must be as new after its engine was stopped and started again.
#include <zav/datatype.h>
#include <zav/optfn.h>
#include <zav/parser.h>
#include <zav/session.h>
#include <zavkl/object.h>

#include "tests/support/support.hpp"

namespace zav::test {
namespace {

using testing::HasSubstr;

// The parameter is never read. It makes each test run twice in one process, so anything left over
// from the first round upsets the second.
class Registries : public testing::TestWithParam<int> {
protected:
    void SetUp() override { ASSERT_OK(zavkl_obj_engine_init(pool_.get())); }
    void TearDown() override { EXPECT_OK(zavkl_obj_engine_terminate()); }

    Pool pool_ = new_pool();
};

INSTANTIATE_TEST_SUITE_P(Start, Registries, testing::Values(1, 2));

TEST_P(Registries, DataTypes) {
    ASSERT_OK(zav_objdtyp_init(pool_.get()));
    // A number other than zero asks for that very type, while zero lets the registry choose one
    // and store it in the variable.
    uint32_t fixed = ZAV_DTYPE_CLASS;
    uint32_t dynamic = 0;
    EXPECT_OK(zav_objdtyp_register(&fixed, "class"));
    EXPECT_THAT(printed(zav_objdtyp_register(&fixed, "other")),
                HasSubstr("Object data type 4 already exists."));
    EXPECT_THAT(printed(zav_objdtyp_register(&dynamic, "class")), HasSubstr("type 'class' already exists."));
    // The refused call above left `dynamic` at zero, so this one still gets a number chosen for
    // it. Without a name, the type is called after its number, 100.
    EXPECT_OK(zav_objdtyp_register(&dynamic, nullptr));

    char name[16];
    EXPECT_EQ(zav_objdtyp_name(dynamic, name, sizeof name), 8);
    EXPECT_STREQ(name, "dtype100");
    // The result is the full length, 5 for "class", even when the buffer is too small. Three bytes
    // hold "cl" and the terminator.
    EXPECT_EQ(zav_objdtyp_name(fixed, name, 3), 5);
    EXPECT_STREQ(name, "cl");

    // Passes 100 and sets the variable back to zero, so that the next registration chooses again.
    EXPECT_OK(zav_objdtyp_deregister(std::exchange(dynamic, 0)));
    EXPECT_EQ(zav_objdtyp_name(100, name, sizeof name), 0);
    EXPECT_OK(zav_objdtyp_register(&dynamic, "next"));
    // Number 100 is free by now but is not given out again.
    EXPECT_EQ(dynamic, 101);
}

TEST_P(Registries, OptionalFunctions) {
    ASSERT_OK(zav_optfn_engine_init(pool_.get()));
    int first = 0;
    int second = 0;
    EXPECT_OK(zav_optfn_register("f", &first));
    EXPECT_EQ(code_of(zav_optfn_register("f", &second)), ZAVKL_EC_CHILD_NAME_EXISTS);
    // The refused registration has not replaced the first pointer.
    EXPECT_EQ(zav_optfn_retrieve("f"), &first);
    // Removing an unknown name has no result to check; it must merely do no harm.
    zav_optfn_deregister("g");
    zav_optfn_deregister("f");
    EXPECT_EQ(zav_optfn_retrieve("f"), nullptr);
    EXPECT_OK(zav_optfn_register("f", &second));
}

TEST_P(Registries, SynchronisationCodes) {
    ASSERT_OK(zav_parse_engine_init(pool_.get()));
    // As with data types, a nonzero code is a request and zero asks for a choice. The chosen codes
    // start at 1, whatever was requested before.
    int chosen = 5;
    EXPECT_OK(zav_mpisynch_code_register(&chosen));
    EXPECT_THAT(printed(zav_mpisynch_code_register(&chosen)), HasSubstr("MPI synch code '5' already used."));
    for (const int expected : {1, 2}) {
        int code = 0;
        EXPECT_OK(zav_mpisynch_code_register(&code));
        EXPECT_EQ(code, expected);
    }
    EXPECT_OK(zav_mpisynch_code_deregister(1));
    EXPECT_FALSE(zav_mpisynch_query_code(1));
    EXPECT_TRUE(zav_mpisynch_query_code(2));
    // Stopped here because the fixture stops only the object engine. In the second round 5 must be
    // free and counting must begin at 1 again.
    EXPECT_OK(zav_parse_engine_terminate());
}

}  // namespace
}  // namespace zav::test
