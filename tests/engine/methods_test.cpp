// Methods from C: the lookup order, classes and packages, Func objects and their arguments.
#include <zav/arguments.h>
#include <zav/config.h>
#include <zav/parser.h>
#include <zav/special.h>

#include "tests/engine/fixture.hpp"

namespace zav::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

// Sets up the chain from an object through Derived and Base to the Object class, and applies "m"
// to it. Each candidate for "m" is a noting() function with its own mark, so the text that run()
// returns shows which candidates ran and in what order.
class Lookup : public EngineTest {
protected:
    zavkl_obj_t* package_noting(const char* mark) {
        zavkl_obj_t* package = new_package();
        EXPECT_OK(zav_pkg_add_method(package, "m", noting(mark), nullptr, nullptr));
        return package;
    }

    // The marks of the methods that applying "m" runs.
    std::string run(zavkl_obj_t* receiver, decltype(zav_obj_method_apply) how = zav_obj_method_apply) {
        // The call finishes before its messages are appended, so the marks come first: a refusing
        // method gives "!Refused.". take_events() then empties the record for the next run.
        events += messages(how(receiver, nullptr, "m", nullptr, nullptr, pool()));
        return take_events();
    }

    // Members are initialised in this order, and each needs the one before it: Derived its
    // superclass, the object its class.
    zavkl_obj_t* base = new_class("Base");
    zavkl_obj_t* derived = new_class("Derived", base);
    zavkl_obj_t* object = create(derived);
};

// Each step adds a method in front of all before it, so it also shows that no cache outlives a change.
TEST_F(Lookup, FollowsTheDocumentedOrder) {
    // Made ahead of the steps because two of them use it: step 8 lists it in the object, and step
    // 9 puts a package into it.
    zavkl_obj_t* nest = package_noting("8");
    // A step's index is also the mark of the method it adds, so steps cannot be reordered or
    // inserted without renumbering. An appended package lands directly behind its owner's own
    // methods: 5 is appended after 4 and still found before it. A prepended one lands in front of
    // what the owner already has.
    const std::function<zavkl_error_t*()> steps[] = {
        [&] { return zav_class_add_method(base, "m", noting("0"), nullptr, nullptr); },
        [&] { return zav_class_append_package(derived, package_noting("1")); },
        [&] { return zav_class_add_method(derived, "m", noting("2"), nullptr, nullptr); },
        [&] { return zav_class_prepend_package(derived, package_noting("3")); },
        [&] { return zav_obj_append_package(object, package_noting("4")); },
        [&] { return zav_obj_append_package(object, package_noting("5")); },
        [&] { return zav_obj_add_method(object, "m", noting("6"), nullptr, nullptr); },
        [&] { return zav_obj_prepend_package(object, package_noting("7")); },
        [&] { return zav_obj_prepend_package(object, nest); },
        [&] { return zav_pkg_prepend_package(nest, package_noting("9")); },
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        ASSERT_OK(steps[i]());
        EXPECT_EQ(run(object), std::to_string(i));
    }
    // This package goes behind nest's own 8 but stays inside nest, so it comes ahead of 7, the
    // object's next package.
    ASSERT_OK(zav_pkg_append_package(nest, package_noting("-")));
    EXPECT_EQ(run(object, zav_obj_method_apply_all), "98-76543210");
    // The super variant passes over what the object and Derived offer, packages included, and
    // starts at Base, so of the eleven methods just "0" runs.
    EXPECT_EQ(run(object, zav_obj_method_apply_super), "0");
}

TEST_F(Lookup, NoticesEveryWayInWhichAMethodGoes) {
    ASSERT_OK(zav_class_add_method(base, "m", noting("base"), nullptr, nullptr));
    // The last entry has to stay last: once the object's class is Base, another round would no
    // longer find "derived".
    const std::function<void(zavkl_obj_t * variable)> removals[] = {
        [&](zavkl_obj_t*) { zav_class_del_method(derived, "m"); },
        zav_var_destroy,
        [](zavkl_obj_t* variable) { EXPECT_OK(zav_var_assign(variable, nullptr, nullptr)); },
        [](zavkl_obj_t* variable) { EXPECT_OK(zav_obj_delete(zav_var_get_object(variable), nullptr)); },
        [&](zavkl_obj_t*) { EXPECT_OK(zav_obj_set_class(object, base)); },
    };
    for (const auto& remove : removals) {
        zavkl_obj_t* variable = nullptr;
        ASSERT_OK(zav_class_add_method(derived, "m", noting("derived"), &variable, nullptr));
        // The method has to be found once before it goes; otherwise a remembered lookup could not
        // spoil the check after the removal.
        EXPECT_EQ(run(object), "derived");
        remove(variable);
        EXPECT_EQ(run(object), "base");
        // Clears an entry that a removal may have left under the name, such as an emptied
        // variable, so that the next round can add the method afresh.
        zav_class_del_method(derived, "m");
    }
}

TEST_F(Lookup, AClassInheritsItsSuperclassesOwnMethodsAndAnInstanceDoesNot) {
    // The method is added to Base as an object in its own right, not to what Base gives its
    // instances. Derived finds it through its superclass link; an instance of Derived does not.
    ASSERT_OK(zav_obj_add_method(base, "m", noting("m"), nullptr, nullptr));
    EXPECT_EQ(run(derived), "m");
    EXPECT_THAT(run(object), StartsWith("Cannot find method 'm' for obj #"));
    // Deleting the superclass sets Derived's link to null, and a lookup on Derived then goes on to
    // the class of Derived itself, 'Class'.
    ASSERT_OK(zav_obj_delete(base, nullptr));
    EXPECT_EQ(zav_class_get_super(derived), nullptr);
    EXPECT_THAT(run(derived, zav_obj_method_apply_all), HasSubstr("from class 'Class'"));
}

TEST_F(Lookup, FailuresStopTheWalkAndOnlySuperWrapsThem) {
    EXPECT_THAT(run(object, zav_obj_method_apply_super),
                StartsWith("Cannot find super-method 'm' for obj #"));
    ASSERT_OK(zav_class_add_method(base, "m", noting("!"), nullptr, nullptr));
    // "late" sits behind Base's own method, so its mark would follow the "!" if the walk went on
    // after a failure.
    ASSERT_OK(zav_class_append_package(base, package_noting("late")));
    EXPECT_EQ(run(object, zav_obj_method_apply_all), "!Refused.");
    EXPECT_EQ(run(object, zav_obj_method_apply_super), "!Cannot apply super-method to object.|Refused.");
    // This object's class is the Object class, which has no superclass; the object in the next
    // check has no class at all.
    EXPECT_EQ(run(create(), zav_obj_method_apply_super),
              "Cannot apply super-method to object.|Super-class is not defined.");
    EXPECT_EQ(run(create(nullptr), zav_obj_method_apply_super),
              "Cannot apply super-method to object.|Class is not defined.");
}

TEST_F(Lookup, AWalkVisitsEveryEntryWithItsClass) {
    // Cuts off the Object class, whose methods would otherwise be part of the walk and of the
    // expected text.
    ASSERT_OK(zav_class_set_super(base, nullptr));
    // An entry without a function is visited too; the callback then gets a null func and writes
    // "?".
    ASSERT_OK(zav_obj_add_method(object, "empty", nullptr, nullptr, nullptr));
    ASSERT_OK(zav_class_add_method(base, "b", noting(""), nullptr, nullptr));
    ASSERT_OK(zav_class_append_package(derived, package_noting("")));
    // Static, so that the callback can reach it without a capture and still convert to a plain
    // function pointer.
    static std::string seen;
    zav_mwalk_t walk{.with_class = 1, .callback = [](zavkl_obj_t* func, zav_mwalk_t* at) -> zavkl_error_t* {
                         seen += std::string(at->name) + (func ? ":" : "?") +
                                 (at->current_class ? zav_class_get_name(at->current_class) : "") + " ";
                         return nullptr;
                     }};
    EXPECT_OK(zav_obj_walk_methods_each(object, &walk));
    // The object's own entry comes with no class, and a package's method comes with the class that
    // lists the package, hence "m:Derived".
    EXPECT_EQ(std::exchange(seen, ""), "empty? m:Derived b:Base ");
    EXPECT_EQ(walk.current_class, nullptr);
}

TEST_F(Lookup, CyclesAndStrangersAreRefused) {
    // Base is already above Derived, so this link would close a loop. The next call tries the
    // shortest loop, a class above itself.
    EXPECT_THAT(messages(zav_class_set_super(base, derived)),
                StartsWith("Cannot set superclass for class.|"));
    EXPECT_THAT(messages(zav_class_set_super(base, base)), StartsWith("Cannot set superclass for class.|"));
    EXPECT_EQ(code_of(zav_class_set_super(base, object)), ZavWrongObjTypeEC);
    EXPECT_EQ(zav_class_get_super(base), ZavObjectClass);

    zavkl_obj_t* outer = new_package();
    zavkl_obj_t* inner = new_package();
    ASSERT_OK(zav_pkg_append_package(outer, inner));
    EXPECT_THAT(messages(zav_pkg_prepend_package(inner, outer)),
                StartsWith("Cannot prepend package to package.|"));
}

TEST_F(Lookup, EachListingHoldsThePackageUntilFini) {
    zavkl_obj_t* owner = new_package();
    zavkl_obj_t* listed = new_package();
    ASSERT_OK(zav_pkg_append_package(owner, listed));
    ASSERT_OK(zav_obj_prepend_package(object, listed));
    // The second "fini" must not release the listing again: the object lists the same package, and
    // its hold would be lost.
    for (int round = 0; round < 2; ++round) ASSERT_OK(apply(owner, "fini"));
    EXPECT_EQ(zav_obj_checkdel(listed, 1, nullptr), 0);
    // Ends the object's listing, the last one left, after which the answer for the package turns
    // from 0 to 1.
    obj_deldata_func(object);
    EXPECT_EQ(zav_obj_checkdel(listed, 1, nullptr), 1);
}

using Definitions = EngineTest;

TEST_F(Definitions, NamesAreUniqueInTheirScope) {
    zavkl_obj_t* scope = create();
    zavkl_obj_t* klass = nullptr;
    zavkl_obj_t* other = nullptr;
    ASSERT_OK(zav_class_define(&klass, "K", ZavObjectClass, scope, nullptr, pool(), pool()));
    // Classes and packages share the names of their scope. The refused definition leaves the
    // variable with the class that came first.
    EXPECT_EQ(messages(zav_pkg_define(&other, "K", scope, nullptr, pool(), pool())),
              "Cannot define package.|Cannot add variable to object.|Variable 'K' already exists in object.");
    EXPECT_EQ(zav_var_get_object(zav_obj_get_variable(scope, "K")), klass);

    const auto add_reader = [&] {
        return zav_class_add_reader(klass, "x", 0, 0, nullptr, nullptr, nullptr, pool(), pool());
    };
    ASSERT_OK(add_reader());
    // The messages run from the outermost call to the cause: the reader ends up as an ordinary
    // method in a package, under the name "=x".
    EXPECT_EQ(messages(add_reader()),
              "Cannot add reader to class.|Cannot add reader to package.|Cannot add cfunc-method to package.|"
              "Cannot add method to package.|Method '=x' already exists in package.");
    EXPECT_THAT(zav_class_get_name(new_class(nullptr)), StartsWith("class0x"));
    EXPECT_THAT(zav_pkg_get_name(new_package(nullptr)), StartsWith("package0x"));
}

TEST_F(Definitions, AccessorsReachTheReceiversVariable) {
    zavkl_obj_t* object = create();
    ASSERT_OK(zav_obj_add_reader(object, "x", 0, 0, nullptr, nullptr, nullptr, pool(), pool()));
    ASSERT_OK(zav_obj_add_writer(object, "x", 0, 0, nullptr, nullptr, nullptr, pool(), pool()));
    // The reader answers to "=x" and the writer to "x=", so "x" itself is no method.
    EXPECT_EQ(zav_obj_get_method(object, "x"), nullptr);
    // Adding accessors does not create the variable, so reading fails until it is added below.
    EXPECT_EQ(messages(apply(object, "=x")), "No variable 'x' found.");

    ASSERT_OK(zav_obj_add_variable(object, "x", nullptr, nullptr, nullptr));
    // From C an empty variable is told from one that holds nil.
    char name[] = "x";
    for (zavkl_obj_t* held : {ZavNilObject, static_cast<zavkl_obj_t*>(nullptr)}) {
        ASSERT_OK(zav_var_assign(zav_obj_get_variable(object, name), held, nullptr));
        // Calls the reader's function directly, with the variable's name as its data. That
        // parameter is a plain void*, hence the writable array. A node comes back in both rounds,
        // and its value tells nil from null.
        ASSERT_OK(zav_func_read_func(object, nullptr, &result, name, nullptr, pool()));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->type, AST_TYPE_OBJECT);
        EXPECT_EQ(result->value, held);
    }
    EXPECT_EQ(code_of(apply(object, "x=")), ZavNumArgIncorrectEC);
    ASSERT_OK(apply(object, "x=", arguments({"4"})));
    ASSERT_OK(apply(object, "=x"));
    EXPECT_EQ(integer_in(result->value), 4);
}

TEST_F(Definitions, InitIsOptionalButItsFailuresCount) {
    zavkl_obj_t* klass = new_class("K", nullptr);
    zavkl_obj_t* instance = nullptr;
    const auto instantiate = [&] {
        return zav_class_new_instance(klass, &instance, nullptr, nullptr, pool(), pool());
    };
    ASSERT_OK(instantiate());
    EXPECT_EQ(zav_obj_get_class(instance), klass);

    zavkl_obj_t* init = nullptr;
    // `init` receives the variable that holds the method, which lets the function be swapped below
    // while the method stays in place.
    ASSERT_OK(zav_class_add_method(klass, "init", noting("!"), &init, nullptr));
    EXPECT_EQ(messages(instantiate()), "Cannot create new instance from class.|Refused.");

    ASSERT_OK(zav_var_assign(init, evaluate("{ ||: raise(NameError) }"), nullptr));
    zavkl_error_t* error = instantiate();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, ZavWrappedExcEC);
    // A script's exception travels as an error whose data is the exception object. It has to be
    // read before messages() clears the chain.
    EXPECT_STREQ(zav_class_get_name(zav_obj_get_class(static_cast<zavkl_obj_t*>(error->data))), "NameError");
    EXPECT_EQ(messages(error), "Cannot create new instance from class.");
}

class Functions : public EngineTest {
protected:
    zavkl_error_t* exec(zavkl_obj_t* func, const std::vector<std::string>& sources = {}) {
        return zav_func_exec(func, "f", ZavMainObject, arguments(sources), &result, nullptr, pool());
    }
};

TEST_F(Functions, ResultsComeBackAsNodes) {
    ASSERT_OK(exec(evaluate("{ |a, b|: return a + b, a }"), {"1", "2"}));
    EXPECT_EQ(result->type, AST_TYPE_VALUES);
    EXPECT_EQ(result->flags, 0U);
    // A chain of values starts with the last one: `a` is at the head with 1, and `a + b` is its
    // child with 3.
    EXPECT_EQ(integer_in(result->value), 1);
    EXPECT_EQ(integer_in(result->child1->value), 3);

    // An exception in a script function does not fail the call; it comes back as the result node,
    // so callers have to check the node's type as well.
    ASSERT_OK(exec(evaluate("{ ||: 1 / 0 }")));
    EXPECT_EQ(result->type, AST_TYPE_EXCEPTION);
    // The function sets no answer and `result` still holds the exception node, so the null is
    // written by the call itself.
    ASSERT_OK(exec(noting("")));
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(messages(exec(create())), "Cannot execute function.|Wrong type of Zav object.");
}

TEST_F(Functions, AFunctionInCSeesItsCallAndMayAnswerWithSeveralValues) {
    const auto echo = [](zavkl_obj_t* self, zav_ast_t* chain, zav_ast_t** answer, void* seen,
                         zav_parser_t* parser, apr_pool_t*) -> zavkl_error_t* {
        *static_cast<std::string*>(seen) =
            std::string(parser->func_name) + (parser->self == self ? " on self" : "");
        *answer = chain ? chain : ZavTrueOast;
        return nullptr;
    };
    zavkl_obj_t* object = create();
    zavkl_obj_t* func = nullptr;
    ASSERT_OK(zav_obj_add_method_cfunc_i(object, "echo", echo, 0, nullptr, nullptr, 0, 0, &func, nullptr,
                                         nullptr, pool(), pool()));
    // The method was added without data; from here on its calls get `events` as `seen`.
    ASSERT_OK(zav_func_set_cfuncdata(func, &events));
    ZavPrintLastExprResult = 1;
    EXPECT_EQ(run_with(object, "it.echo(1, 2)\nit.echo()"), "=> 1,2\n=> true\n");
    // The switch is global and would change the output of later scripts if it stayed on.
    ZavPrintLastExprResult = 0;
    // The function assigns its text rather than appending it, so two calls leave one copy.
    EXPECT_EQ(events, "echo on self");
    EXPECT_EQ(messages(zav_func_set_cfuncdata(evaluate("{ ||: 1 }"), nullptr)),
              "Cannot set data for c-function.|Incorrect function type.");
}

TEST_F(Functions, ArgumentsAreBoundToFormals) {
    // Each formal gets its own decimal digit. With 1 and 2, a is 1 and the required c takes the 2
    // ahead of b, so b stays 5, r is empty and k is 6: 10000 + 5000 + 0 + 20 + 6 = 15026. In the
    // third case r takes both nines, which adds 200.
    zavkl_obj_t* func =
        evaluate("{ |a, b = 5, *r, c, k: 6|: a * 10000 + b * 1000 + r.count() * 100 + c * 10 + k }");
    const std::pair<std::vector<std::string>, int64_t> cases[] = {
        {{"1", "2"}, 15026}, {{"1", "2", "3"}, 12036}, {{"1", "k: 7", "2", "9", "9", "4"}, 12247}};
    for (const auto& [sources, digits] : cases) {
        ASSERT_OK(exec(func, sources));
        EXPECT_EQ(integer_in(result->value), digits);
    }
    EXPECT_EQ(messages(exec(func, {"1"})),
              "Cannot execute function.|Cannot find value for the required argument 'c'");
    EXPECT_EQ(messages(exec(evaluate("{ ||: 1 }"), {"1", "2", "k: 3"})),
              "Cannot execute function.|There is (are) unused function arguments(s).|"
              "2 normal argument(s) is (are) not used.|1 named argument(s) is (are) not used.");
}

TEST_F(Functions, ArgumentsAreMatchedAgainstDefinitions) {
    const zav_argdef_t definitions[] = {
        {nullptr, {ZAV_DTYPE_FLOAT, ZAV_DTYPE_INTEGER}, ZAV_ARG_REQUIRED | ZAV_ARG_REPEAT},
        {"k", {ZAV_DTYPE_INTEGER}, ZAV_ARG_REQUIRED},
        {nullptr, {ZAV_ARG_ANY_TYPE}},
    };
    zav_argdef_t out[3] = {};
    // Normal arguments are numbered without the named ones: in the fourth row "2" stands fourth
    // but is #3. An unknown or repeated name is reported ahead of a missing required argument.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "Required normal argument #1 has not been found (expecting float, integer)."},
        {{"nil"}, "Normal argument #1 has no required data (expecting float, integer)."},
        {{"1"}, "Required named argument 'k' has not been found."},
        {{"1", "k: 1", "nil", "2"}, "Unexpected normal argument #3."},
        {{"j: 1"}, "Unexpected named argument 'j'."},
        {{"k: 1", "k: 1"}, "Duplicated named argument 'k'."},
        {{"k: 1.5"}, "Named argument 'k' has invalid type."},
        {{"1.5", "k: 2", "3"}, ""},
    };
    for (const auto& [sources, complaint] : cases) {
        EXPECT_EQ(messages(zav_arg_get_defined(arguments(sources), 3, definitions, out)), complaint);
    }
    // `out` is shared by the rows, so the row that succeeds has to be the last. Of the repeated
    // argument the final value remains, the integer 3 rather than 1.5.
    EXPECT_EQ(out[0].types[0], ZAV_DTYPE_INTEGER);
    EXPECT_EQ(*static_cast<int64_t*>(out[0].data), 3);
    EXPECT_EQ(integer_in(out[1].object), 2);
    EXPECT_EQ(out[2].object, nullptr);
}

}  // namespace
}  // namespace zav::test
