// Script objects and variables from C: data slots, use counts, tables and deletion.
#include <zav/parser.h>

#include "tests/engine/fixture.hpp"

namespace zav::test {
namespace {

using testing::HasSubstr;
using testing::MatchesRegex;

// Drives script objects, variables and deletion through the C API and checks mostly the order of
// effects. The tests share one event string: watched signals append their mark to it, and a value
// made by mortal() leaves its name there when it dies, so one comparison covers both what happened
// and in which order. take_events() starts that record afresh between steps, while tests that
// compare events directly see the whole history.
constexpr uint32_t kType = 900;
constexpr uint32_t kOtherType = 901;

using Objects = EngineTest;

TEST_F(Objects, ASecondStartChangesNothing) {
    zavkl_obj_t* main_object = ZavMainObject;
    EXPECT_OK(zav_obj_engine_init(nullptr, pool()));
    EXPECT_EQ(ZavMainObject, main_object);
    // The main class is an instance of itself, so a walk along zav_obj_get_class that waits for
    // null does not end here.
    EXPECT_EQ(zav_obj_get_class(ZavMainClass), ZavMainClass);
    EXPECT_EQ(zav_class_get_super(ZavMainClass), ZavPackageClass);
}

TEST_F(Objects, DataSlotsAreUniqueAndAnnounceChanges) {
    zavkl_obj_t* object = watch(create(), ZavObjChanSignal, "c");
    int data = 1;
    int other = 2;
    EXPECT_EQ(zav_obj_get_data(object, kType), nullptr);
    ASSERT_OK(zav_obj_add_data(object, &data, kType));
    EXPECT_EQ(messages(zav_obj_add_data(object, &other, kType)),
              "Cannot add data to object.|Data of type 900 is already in object.");
    // Copying writes through the pointer stored by the first add, so the local variable data
    // itself changes from 1 to 2. It needs an existing slot: after the removal below, the same
    // call fails.
    ASSERT_OK(zav_obj_copy_todata(object, &other, sizeof other, kType));
    EXPECT_EQ(data, 2);

    zav_obj_rem_data(object, kType);
    EXPECT_EQ(code_of(zav_obj_copy_todata(object, &other, sizeof other, kType)), ZavObjectDataEC);
    // Three of the five calls on the slot succeed but only two marks arrive, so a watcher cannot
    // count on one signal per successful call.
    EXPECT_EQ(events, "cc");
}

TEST_F(Objects, DataChecksCountAsDocumented) {
    zavkl_obj_t* const objects[] = {nullptr, create(), create()};
    ASSERT_OK(zav_obj_add_data(objects[1], this, kType));
    const uint32_t first_required[] = {1, 0, 0};
    const uint32_t ids[] = {kType, kType, kOtherType};
    const uint32_t last_any[] = {kType, kType, 0};
    EXPECT_EQ(zav_obj_check_adata(3, objects, nullptr, ids), 2U);
    EXPECT_EQ(zav_obj_check_adata(3, objects, first_required, ids), 1U);
    EXPECT_EQ(zav_obj_check_adata(3, objects, nullptr, last_any), 0U);
    EXPECT_EQ(zav_obj_check_data(3, objects, nullptr, kType, kType, kOtherType), 2U);
    // The two forms agree on the arguments before this, but not when the last id is 0: the array
    // form gives 0 and this one ~2U, which is 4294967293. A caller cannot swap one for the other
    // without adapting its check.
    EXPECT_EQ(zav_obj_check_data(3, objects, nullptr, kType, kType, 0), ~2U);
}

TEST_F(Objects, DebuggingTextsShowEachSlot) {
    zavkl_obj_t* named = create(nullptr);
    ASSERT_OK(zavkl_obj_set_name(named, "joe"));
    ASSERT_OK(zav_obj_add_data(named, this, kType));
    // MatchesRegex has to match the whole text, so an extra part in a description fails the case.
    // The address varies and is matched by 0x\w+. An object without a class shows no "inst of"
    // part, and of a string of 60 characters only 49 appear.
    const std::pair<zavkl_obj_t*, const char*> cases[] = {
        {nullptr, R"(\(null\))"},
        {ZavMainObject, R"(MainObject \(inst of Object\))"},
        {named, R"(0x\w+ joe \[dtype: 900\])"},
        {evaluate("-7"), R"(0x\w+ \(inst of Integer\) \[int: -7\])"},
        {evaluate("1.5"), R"(0x\w+ \(inst of Float\) \[double: 1.500000e\+00\])"},
        {evaluate('"' + std::string(60, 'x') + '"'), R"(0x\w+ \(inst of String\) \[string: 'x{49}'\])"},
        {evaluate("[]"), R"(0x\w+ \(inst of Array\) \[dtype: array\])"},
        {evaluate("{ ||: 1 }"), R"(0x\w+ \(inst of Func\) \[deffunc\])"},
        {evaluate("print"), R"(0x\w+ \(inst of Func\) \[cfunc \(line 0, file undefined\)\])"},
        {ZavPackageClass, R"(0x\w+ \(inst of Class\) \[pkg: undefined\] \[class: Package\])"},
    };
    char text[120];
    for (const auto& [object, pattern] : cases) {
        zav_obj_to_debug_str(object, text, sizeof text);
        EXPECT_THAT(text, MatchesRegex(pattern));
    }
    // Five bytes hold four characters and the terminator, so the text is cut to "Main" instead of
    // running over.
    zav_obj_to_debug_str(ZavMainObject, text, 5);
    EXPECT_STREQ(text, "Main");
}

TEST_F(Objects, AClassIsHeldByItsInstancesAndForgottenWhenItDies) {
    zavkl_obj_t* first = new_class("First");
    zavkl_obj_t* second = new_class("Second");
    zavkl_obj_t* object = create(first);
    // Sets the class that the object already has. This must not count as a second use, or the
    // first class would still be held after the object moves to the second one and the checkdel
    // below would return 0.
    ASSERT_OK(zav_obj_set_class(object, first));
    EXPECT_EQ(zav_obj_checkdel(first, 1, nullptr), 0);
    ASSERT_OK(zav_obj_set_class(object, second));
    EXPECT_EQ(zav_obj_checkdel(first, 1, nullptr), 1);

    // An outright delete goes through although an instance remains. The instance survives with a
    // null class, and method lookup then reports the class as 'undefined'.
    ASSERT_OK(zav_obj_delete(second, nullptr));
    EXPECT_EQ(zav_obj_get_class(object), nullptr);
    EXPECT_EQ(messages(apply(object, "to_s")), "Cannot find method 'to_s' for obj #" +
                                                   std::to_string(zav_obj_id(object)) +
                                                   " from class 'undefined'");
}

using Variables = EngineTest;

TEST_F(Variables, AssignmentSignalsAndThenReleasesTheOldValue) {
    zavkl_obj_t* variable = watch(watch(new_variable(), ZavVarPreChanSignal, "<"), ZavVarPostChanSignal, ">");
    zavkl_obj_t* value = mortal("x");
    zavkl_obj_t* shared = mortal("s");
    // A second variable holds the shared value, so "s" must not appear when the watched variable
    // lets go of it.
    ASSERT_OK(zav_var_assign(new_variable(), shared, nullptr));
    // Assigning the value already held gives no signal, for an object as for null. When x gives
    // way to the shared value the record is "<>x": both signals come first, and x dies after them.
    const std::pair<zavkl_obj_t*, const char*> steps[] = {
        {value, "<>"}, {value, ""}, {shared, "<>x"}, {nullptr, "<>"}, {nullptr, ""}};
    for (const auto& [assigned, effects] : steps) {
        ASSERT_OK(zav_var_assign(variable, assigned, nullptr));
        EXPECT_EQ(take_events(), effects);
    }
    ASSERT_OK(zav_var_assign(variable, mortal("y"), nullptr));
    zav_var_destroy(variable);
    // The first pair of marks comes from assigning y, the second from destroying the variable,
    // which signals like a change to null before y is released.
    EXPECT_EQ(events, "<><>y");
}

TEST_F(Variables, AReadOnlyOneTakesOnlyItsOwnValue) {
    zavkl_obj_t* variable = new_variable();
    zavkl_obj_t* value = create();
    ASSERT_OK(zav_var_assign(variable, value, nullptr));
    zav_var_set_flags(variable, ZAV_VAR_READONLY);
    // The flag blocks a change, not the call: assigning the value already held still succeeds.
    EXPECT_OK(zav_var_assign(variable, value, nullptr));
    EXPECT_EQ(messages(zav_var_assign(variable, nullptr, nullptr)),
              "Cannot assign variable.|Variable is readonly.");
    zav_var_clear_flags(variable, ZAV_VAR_READONLY);
    EXPECT_OK(zav_var_assign(variable, nullptr, nullptr));
}

TEST_F(Variables, AValueDestroyedByOtherMeansIsForgottenInSilence) {
    zavkl_obj_t* variable = new_variable();
    // The value ends through the engine, through the kernel or with its pool. In each case the
    // variable has to drop its pointer, or the next assignment would release a dead object.
    const std::function<void(zavkl_obj_t*)> ends[] = {
        [](zavkl_obj_t* value) { EXPECT_OK(zav_obj_delete(value, nullptr)); },
        zavkl_obj_destroy,
        [](zavkl_obj_t* value) { apr_pool_destroy(zavkl_obj_get_pool(value)); },
    };
    watch(variable, ZavVarPostChanSignal, ">");
    for (const auto& end : ends) {
        ASSERT_OK(zav_var_assign(variable, mortal("x"), nullptr));
        end(zav_var_get_object(variable));
        EXPECT_EQ(zav_var_get_object(variable), nullptr);
        // The one ">" belongs to the assignment. The death of the value adds only "x", so code
        // that watches a variable does not hear of it this way.
        EXPECT_EQ(take_events(), ">x");
    }
}

TEST_F(Variables, ASlotMayRemoveTheVariableThatIsBeingAssigned) {
    const auto remove = [](zavkl_obj_t* variable, int32_t, void*, void*, void*) {
        zav_var_destroy(variable);
    };
    // The slot destroys the variable in the middle of zav_var_assign, once before the value
    // changes and once after. The assignment must not touch the variable afterwards, yet it must
    // report success and release the old value exactly once.
    for (const uint32_t signal : {ZavVarPreChanSignal, ZavVarPostChanSignal}) {
        zavkl_obj_t* owner = create();
        zavkl_obj_t* variable = nullptr;
        ASSERT_OK(zav_obj_add_variable(owner, "v", mortal("old"), &variable, nullptr));
        ASSERT_OK(zavkl_obj_connect(variable, signal, owner, remove, nullptr));
        EXPECT_OK(zav_var_assign(variable, create(), nullptr));
        EXPECT_EQ(zav_obj_count_variables(owner), 0U);
        EXPECT_EQ(take_events(), "old");
    }
}

TEST_F(Variables, ATableKeepsItsOrderAndItsHandlesAsItGrowsAndShrinks) {
    zavkl_obj_t* owner = create();
    zavkl_obj_t* value = mortal("x");
    zavkl_obj_t* kept = nullptr;
    for (int i = 0; i < 300; ++i) {
        ASSERT_OK(zav_obj_add_variable(owner, std::to_string(i).c_str(), i == 200 ? value : nullptr,
                                       i == 200 ? &kept : nullptr, nullptr));
    }
    // Leaves 0, 100 and 200 out of 300, so the table shrinks far after having grown. 100 then goes
    // by its handle, and the new "1" joins at the end instead of taking its old place.
    for (int i = 0; i < 300; ++i) {
        if (i % 100 != 0) zav_obj_del_variable(owner, std::to_string(i).c_str());
    }
    zav_var_destroy(zav_obj_get_variable(owner, "100"));
    ASSERT_OK(zav_obj_add_variable(owner, "1", nullptr, nullptr, nullptr));
    EXPECT_EQ(messages(zav_obj_add_variable(owner, "200", nullptr, nullptr, nullptr)),
              "Cannot add variable to object.|Variable '200' already exists in object.");
    // A handle given out at insertion stays valid through growth and removals, so callers may keep
    // it as long as the variable exists.
    EXPECT_EQ(zav_obj_get_variable(owner, "200"), kept);
    EXPECT_EQ(zav_var_get_object(kept), value);

    const auto list = [](zavkl_obj_t*, const char* name, void* text) -> zavkl_error_t* {
        static_cast<std::string*>(text)->append(name).append(" ");
        return nullptr;
    };
    // The walk writes into the event string too, so the names and the death of the value of 200
    // end up in one sequence.
    EXPECT_OK(zav_obj_walk_variables_err(owner, list, &events));
    zav_obj_del_variable(owner, "200");
    EXPECT_EQ(events, "0 200 1 x");
}

using Deletion = EngineTest;

TEST_F(Deletion, SparesWhatIsKeptOrHeld) {
    zavkl_obj_t* object = mortal("x");
    zav_obj_set_flags(object, ZAV_OBJ_KEEP);
    EXPECT_EQ(zav_obj_checkdel(object, 1, nullptr), 0);
    EXPECT_EQ(zav_obj_test_clear_flags(object, ZAV_OBJ_KEEP | ZAV_OBJ_MODEL), 1);
    zav_obj_inc_used(object);
    EXPECT_EQ(zav_obj_checkdel(object, 1, nullptr), 0);
    zav_obj_dec_used(object);
    // One decrement more than there were increments. The surplus must not wrap the count around,
    // which would hold the object for good, and a decrement alone does not delete: that waits for
    // checkdel.
    zav_obj_dec_used(object);
    EXPECT_EQ(events, "");
    EXPECT_EQ(zav_obj_checkdel(object, 1, nullptr), 1);
    EXPECT_EQ(events, "x");
}

TEST_F(Deletion, RunsEveryFiniAndCascadesBeforeTheObjectGoes) {
    zavkl_obj_t* base = new_class("Base");
    zavkl_obj_t* derived = new_class("Derived", base);
    zavkl_obj_t* object = watch(create(derived), ZAVKL_SIG_DESTROYED, "gone");
    ASSERT_OK(zav_class_add_method(base, "fini", noting("base "), nullptr, nullptr));
    ASSERT_OK(zav_class_add_method(derived, "fini", noting("derived "), nullptr, nullptr));
    ASSERT_OK(zav_obj_add_method(object, "fini", noting("own "), nullptr, nullptr));
    ASSERT_OK(zav_obj_add_variable(object, "part", mortal("part "), nullptr, nullptr));
    EXPECT_OK(zav_obj_delete(object, nullptr));
    // The fini methods run from the most specific to the most general, then the variables go, and
    // the destroyed signal comes last. A fini can therefore still use the variables of its object.
    EXPECT_EQ(events, "own derived base part gone");
}

TEST_F(Deletion, StopsAtAFiniThatFails) {
    zavkl_obj_t* object = mortal("x");
    ASSERT_OK(zav_obj_add_method(object, "fini", noting("!"), nullptr, nullptr));
    ASSERT_OK(zav_obj_add_variable(object, "part", mortal("p"), nullptr, nullptr));
    EXPECT_EQ(messages(zav_obj_delete(object, nullptr)), "Refused.");
    // A failed fini stops the deletion before the variables are touched, so the object stays whole
    // and can be deleted later.
    EXPECT_EQ(zav_obj_count_variables(object), 1U);

    testing::internal::CaptureStderr();
    // The result is 1 although the object survives, as the calls after it show. Here the error
    // goes to stderr instead of the caller, so 1 is no proof that the object is gone.
    EXPECT_EQ(zav_obj_checkdel(object, 1, nullptr), 1);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("Refused."));
    zav_obj_del_method(object, "fini");
    EXPECT_OK(zav_obj_delete(object, nullptr));
    EXPECT_EQ(events, "!!px");
}

TEST_F(Deletion, APoolEndsItsObjectsWithoutFini) {
    Pool home = new_pool();
    zavkl_obj_t* object = nullptr;
    // The object lives in a pool of its own, so that the test can end it. Neither the keep flag
    // nor the fini method has a say then, but the value of its variable is still released.
    ASSERT_OK(zav_obj_create(&object, 0, nullptr, ZAV_OBJ_KEEP, ZavObjectClass, nullptr, home.get()));
    ASSERT_OK(zav_obj_add_method(object, "fini", noting("fini"), nullptr, nullptr));
    ASSERT_OK(zav_obj_add_variable(object, "part", mortal("p"), nullptr, nullptr));
    home.reset();
    EXPECT_EQ(events, "p");
}

TEST_F(Deletion, ALoopSweepsInTheOrderOfCreationAndALineOnlyItsOwn) {
    zavkl_obj_t* held = mortal("a");
    zav_obj_inc_used(held);
    mortal("b");
    mortal("c");
    // The first object becomes free last, yet it is swept first: the order follows creation, not
    // the moment of release. The plain line "1" leaves all three alone, and the loop takes them.
    zav_obj_dec_used(held);
    run_script("1\n");
    EXPECT_EQ(events, "");
    run_script("swept = 0\nwhile swept < 1\nswept += 1\nend\n");
    EXPECT_EQ(events, "abc");
}

}  // namespace
}  // namespace zav::test
