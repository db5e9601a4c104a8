// Arrays, Strings and Symbols from C.
#include <zav/array.h>
#include <zav/string.h>
#include <zav/symbol.h>

#include <cstring>
#include <tuple>

#include "tests/engine/fixture.hpp"

namespace zav::test {
namespace {

// Checks arrays, strings and symbols made through the C API, by the results in C and by what a
// script sees when it gets the object as "it". Methods from noting(), signals from watch() and the
// deaths of mortal() objects leave short marks, which take_events() returns and clears. The
// expected marks therefore cover only what happened since the last call, and their order matters
// as much as their number.
class Arrays : public EngineTest {
protected:
    static std::string shown(zavkl_obj_t* array) { return run_with(array, "print(it)"); }
};

TEST_F(Arrays, AreMadeAndChangedInOrder) {
    zavkl_obj_t* array = nullptr;
    ASSERT_OK(zav_arr_instance_create(&array, ZAV_OBJ_KEEP, nullptr, pool(), pool(), evaluate("2"),
                                      evaluate("4"), nullptr));
    // From 2, 4 the inserts give 1, 2, 4, then 1, 2, 3, 4. SIZE_MAX means the end, and a null
    // object is stored as nil.
    EXPECT_OK(zav_arr_insert_object(array, evaluate("1"), 0));
    EXPECT_OK(zav_arr_insert_object(array, evaluate("3"), 2));
    EXPECT_OK(zav_arr_insert_object(array, evaluate("5"), SIZE_MAX));
    EXPECT_OK(zav_arr_set_object(array, nullptr, 1));
    // There are five elements, so 5 is one past the last. Inserting there is refused too;
    // appending takes SIZE_MAX.
    EXPECT_EQ(messages(zav_arr_insert_object(array, array, 5)),
              "Cannot insert object into array.|There is no array element with index 5");
    EXPECT_EQ(messages(zav_arr_set_object(array, array, 5)),
              "Cannot insert object into array.|No element with index 5");
    EXPECT_EQ(shown(array), "[1, nil, 3, 4, 5]\n");

    // The slots start with values that differ from the expected ones, so this shows that nil is
    // written as a null pointer and that the third slot, beyond the two asked for, is left alone.
    zavkl_obj_t* first[] = {nullptr, array, array};
    EXPECT_OK(zav_arr_objects(array, first, 2));
    EXPECT_EQ(integer_in(first[0]), 1);
    EXPECT_EQ(first[1], nullptr);
    EXPECT_EQ(first[2], array);

    ASSERT_OK(
        zav_arr_instance_create_args(&array, arguments({"1", "2"}), ZAV_OBJ_KEEP, nullptr, pool(), pool()));
    EXPECT_EQ(shown(array), "[1, 2]\n");
    size_t count = 0;
    EXPECT_EQ(code_of(zav_arr_count(create(), &count)), ZavWrongObjTypeEC);
}

// An Array's own "*@" comes before the spread that the evaluator does itself.
TEST_F(Arrays, OwnSpreadIsCalled) {
    zavkl_obj_t* array = evaluate("[1, 2]");
    ASSERT_OK(zav_obj_add_method(array, "*@", noting("*"), nullptr, nullptr));
    // The noting method adds no elements to the result, so only 0 and the ordinary array's 3
    // appear. The three marks stand for the three spreads of "it".
    EXPECT_EQ(run_with(array, "func all(*rest)\n rest\nend\nprint(all(*it), all(0, *it, *[3]), [*it])"),
              "[] [0, 3] []\n");
    EXPECT_EQ(take_events(), "***");
}

TEST_F(Arrays, PassOnChangesOfWhatTheyStillHoldAndDropWhatDies) {
    zavkl_obj_t* element = create();
    zavkl_obj_t* array = nullptr;
    // The same element fills three slots, which lets the test tell one signal per element from one
    // signal per slot.
    ASSERT_OK(zav_arr_instance_create(&array, ZAV_OBJ_KEEP, nullptr, pool(), pool(), element, element,
                                      element, nullptr));
    watch(array, ZavObjChanSignal, "c");

    EXPECT_OK(zav_arr_set_object(array, element, 0));
    // Putting in the object that is already there is no change and sends nothing.
    EXPECT_EQ(take_events(), "");
    EXPECT_OK(zav_arr_set_object(array, mortal("d"), 0));
    EXPECT_OK(zavkl_obj_emit_signal(element, ZavObjChanSignal, nullptr));
    // One mark is for the replaced slot and one for the element's own signal, although the element
    // still sits in two slots.
    EXPECT_EQ(take_events(), "cc");
    EXPECT_OK(zav_arr_set_object(array, evaluate("7"), 0));
    // The change is signalled before the replaced object dies.
    EXPECT_EQ(take_events(), "cd");

    // Both remaining slots vanish with the element, so the array shrinks instead of keeping nil in
    // their place.
    EXPECT_OK(zav_obj_delete(element, nullptr));
    EXPECT_EQ(shown(array), "[7]\n");
}

TEST_F(Arrays, AWalkGoesOnAfterErrorsAndPutsTheLatestInFront) {
    const auto refuse = [](zavkl_obj_t* element, void*, void*, void*) -> zavkl_error_t* {
        return failf(0, "%d", static_cast<int>(integer_in(element)));
    };
    // The callback fails for 1, 2 and 3 in turn, and each later error is put before the earlier
    // ones.
    EXPECT_EQ(messages(zav_arr_walk(evaluate("[1, 2, 3]"), refuse, nullptr, nullptr, nullptr)), "3|2|1");
}

class Strings : public EngineTest {
protected:
    zavkl_obj_t* string(const char* text) {
        zavkl_obj_t* made = nullptr;
        EXPECT_OK(zav_strc_instance_create(&made, text, ZAV_OBJ_KEEP, nullptr, pool(), pool()));
        return made;
    }
};

TEST_F(Strings, GrowByWhatEachAppendNeeds) {
    zavkl_obj_t* text = string(nullptr);
    // The reference is taken once and read after every append, so the record must stay where it is
    // even when its buffer grows.
    const zav_string_t& record = **static_cast<zav_string_t**>(zav_obj_get_data(text, ZAV_DTYPE_STRING));
    EXPECT_OK(zav_strc_append_str(text, "abc"));
    EXPECT_EQ(record.capacity, 5U);
    // Source and target are the same String, so growing must not lose the bytes being copied. Four
    // doublings take 3 bytes to 48.
    for (int i = 0; i < 4; ++i) EXPECT_OK(zav_strc_append(text, text));
    EXPECT_THAT(record.buf, testing::MatchesRegex("(abc){16}"));
    EXPECT_EQ(code_of(zav_strc_append(text, create())), ZavWrongObjTypeEC);
    EXPECT_EQ(record.length, 48U);
}

// However the evaluator joins them, a sum holds what a new String of the two texts would hold.
TEST_F(Strings, SumsAreRecordedAsNewStrings) {
    const auto record_of = [&](const std::string& expression) {
        return **static_cast<zav_string_t**>(zav_obj_get_data(evaluate(expression), ZAV_DTYPE_STRING));
    };
    // The variables stay defined for the expressions evaluated below.
    run_script("a = \"abc\"\nb = \"\"\n");
    // The capacity depends on how a text was built, not on its length alone: "row 12;" and
    // "abcabc!" both have seven bytes, but capacities of 8 and 9.
    const std::tuple<const char*, const char*, size_t> cases[] = {
        {"a + \"de\"", "abcde", 8},
        {"a + b", "abc", 5},
        {"b + b", "", 1},
        {"\"\" + \"\" + \"x\"", "x", 3},
        {"\"row \" + 12.to_s() + \";\"", "row 12;", 8},
        {"\"row \" + 12.to_s()", "row 12", 9},
        {"\"\" + 7.to_s()", "7", 3},
        {"a + a + a + a + a + a + a + a + a + a + a + a", "abcabcabcabcabcabcabcabcabcabcabcabc", 39},
        {"(a + b) << a << \"!\"", "abcabc!", 9},
    };
    for (const auto& [expression, text, capacity] : cases) {
        const zav_string_t record = record_of(expression);
        EXPECT_EQ(std::string(record.buf), text) << expression;
        EXPECT_EQ(record.length, std::strlen(text)) << expression;
        EXPECT_EQ(record.capacity, capacity) << expression;
    }
}

// A String's own "+" and "<<" come before what the evaluator does for String's.
TEST_F(Strings, OwnOperatorsAreCalled) {
    zavkl_obj_t* text = string("a");
    ASSERT_OK(zav_obj_add_method(text, "+", noting("+"), nullptr, nullptr));
    ASSERT_OK(zav_obj_add_method(text, "<<", noting("<<"), nullptr, nullptr));
    // The marks come from the five operators in order, with += calling "+". The text stays "a"
    // because the String's own "<<" runs instead of the append.
    run_with(text, "it + \"b\"; it << \"c\"; it + it; x = it; x += \"d\"; it << it");
    EXPECT_EQ(take_events(), "+<<++<<");
    const char* held = nullptr;
    EXPECT_OK(zav_strc_get_str(text, &held));
    EXPECT_STREQ(held, "a");
}

// The comparisons of a String or a Symbol that has its own, or of all Symbols where C puts others in front,
// are called where the evaluator would compare them itself, in conditions too.
TEST_F(Strings, OwnComparisonsAreCalled) {
    zavkl_obj_t* symbol = nullptr;
    ASSERT_OK(zav_symbc_instance_create(&symbol, "own", 0, nullptr, ZavObjectsPool, pool()));
    // The String must go first, because 'own' in its script is the very symbol that gets its
    // methods in the second round. The left operand decides: the last comparison, 'own' == it,
    // leaves a mark only when "it" is the symbol.
    for (zavkl_obj_t* it : {string("a"), symbol}) {
        for (const char* name : {"==", "!=", "<"})
            ASSERT_OK(zav_obj_add_method(it, name, noting(name), nullptr, nullptr));
        run_with(it, "it == \"a\"; it != 'own'; x = it < it; if it == 'a' then 1 end; 'own' == it");
        EXPECT_EQ(take_events(), it == symbol ? "==!=<====" : "==!=<==");
    }
    EXPECT_EQ(run_script("'own' != 'own'\n'own' == 1\n"), "");
    EXPECT_EQ(take_events(), "!===");

    zavkl_obj_t* package = new_package();
    ASSERT_OK(zav_pkg_add_method(package, "==", noting("=="), nullptr, nullptr));
    // This changes the class shared by all Symbols, so the method is deleted again below; after
    // that the evaluator compares by itself and no marks appear.
    ASSERT_OK(zav_class_prepend_package(ZavSymbolClass, package));
    EXPECT_EQ(run_script("k = 'k'\nk == 'k'\n'k' == \"k\"\n"), "");
    EXPECT_EQ(take_events(), "====");
    zav_pkg_del_method(package, "==");
    EXPECT_EQ(run_script("k = 'k'\nprint(k == 'k', 'k' == \"k\", \"k\" != 'k')\n"), "true false true\n");
    EXPECT_EQ(take_events(), "");
}

TEST_F(Strings, AreCopiedOutUnlessTheyAreEmpty) {
    const auto note = [](const char* text, size_t length, void* seen) -> zavkl_error_t* {
        static_cast<std::string*>(seen)->assign(text, length);
        return nullptr;
    };
    char buffer[4] = "";
    char* copy = nullptr;
    std::string seen;
    // The second round passes an empty String, and the outputs still hold what the first round
    // left: nothing is written and note is not called. The buffer of four has room for "abc" and
    // the terminator.
    for (const char* text : {"abcdef", ""}) {
        EXPECT_OK(zav_strc_copytostr(string(text), buffer, sizeof buffer));
        EXPECT_OK(zav_strc_duptostr(string(text), &copy, pool()));
        EXPECT_OK(zav_strc_procraw(string(text), note, &seen));
        EXPECT_STREQ(buffer, "abc");
        EXPECT_STREQ(copy, "abcdef");
        EXPECT_EQ(seen, "abcdef");
    }
}

TEST_F(Strings, AreComparedAsUnsignedBytesAndPrintedAsTheyAre) {
    int order = 0;
    // The first byte, 0xC3, is 195 unsigned and so above 'z' at 122; as a signed char it would be
    // negative and sort below.
    EXPECT_OK(zav_strc_cmp(string("\xC3\xA9"), string("z"), &order));
    EXPECT_GT(order, 0);
    EXPECT_EQ(messages(zav_strc_cmp(string("a"), create(), &order)),
              "Cannot compare strings.|Wrong type of Zav object.");

    testing::internal::CaptureStdout();
    // The percent sign would be taken for a conversion if the text were used as a format.
    zav_strc_stdprint(string("100%s"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "100%s");
}

using Symbols = Strings;

TEST_F(Symbols, AreSharedWithScripts) {
    zavkl_obj_t* symbol = nullptr;
    ASSERT_OK(zav_symbc_instance_create(&symbol, "shared", 0, nullptr, ZavObjectsPool, pool()));
    // The literal yields the same object, not merely an equal one, so C code may compare Symbols
    // by pointer.
    EXPECT_EQ(evaluate("'shared'"), symbol);
    const char* name = nullptr;
    EXPECT_OK(zav_symbc_get_str(symbol, &name));
    EXPECT_STREQ(name, "shared");
    EXPECT_EQ(code_of(zav_symbc_get_str(string("shared"), &name)), ZavWrongObjTypeEC);
}

}  // namespace
}  // namespace zav::test
