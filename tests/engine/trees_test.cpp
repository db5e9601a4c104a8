// Syntax trees in the hands of C code: evaluating their parts one by one, and making functions of them.
#include <zav/arguments.h>
#include <zav/exception.h>
#include <zav/parser.h>

#include "tests/engine/fixture.hpp"

namespace zav::test {
namespace {

// Parses a single statement and lets each test evaluate parts of its tree by hand, as C code
// would. with_statement() stores the parser and gives it the scope object before it calls the
// test's function, so traverse() has to be called from within that function. Results come back as
// tree nodes, including script exceptions, and local() reads what an evaluation has left in the
// scope.
class Trees : public EngineTest {
protected:
    // Hands the one statement of the source to `use`, with a new object as the local scope.
    void with_statement(const std::string& source, const std::function<void(zav_ast_t*)>& use) {
        // If the function were not called, its expectations would be skipped and the test would
        // pass without checking anything.
        bool used = false;
        EXPECT_EQ(parse(source + "\n",
                        [&](zav_ast_t* root, zav_parser_t* context) {
                            parser = context;
                            parser->local_scope = scope;
                            use(root->child2);
                            used = true;
                        }),
                  "");
        EXPECT_TRUE(used);
    }

    zav_ast_t* traverse(zav_ast_t* node) {
        return zav_ast_traverse(node, nullptr, ZAV_TRAVERSE_EVALUATE, parser, pool());
    }

    int64_t local(const char* name) {
        return integer_in(zav_var_get_object(zav_obj_get_variable(scope, name)));
    }

    zavkl_obj_t* scope = create(nullptr, ZAV_OBJ_KEEP);
    zav_parser_t* parser = nullptr;
};

TEST_F(Trees, AVariableYieldsItselfAndIsCreatedOnlyAsATarget) {
    with_statement("x = y", [&](zav_ast_t* assignment) {
        // Evaluating the target creates x before there is a value for it. Reading the unknown y
        // creates nothing and yields a node that carries a NameError.
        const zav_ast_t* target = traverse(assignment->child1);
        EXPECT_TRUE(zav_ast_isvar(target));
        EXPECT_EQ(target->value, zav_obj_get_variable(scope, "x"));

        const zav_ast_t* missing = traverse(assignment->child2->child1);
        ASSERT_EQ(missing->type, AST_TYPE_EXCEPTION);
        EXPECT_EQ(zav_obj_get_class(static_cast<zavkl_obj_t*>(missing->value)), ZavNameErrorClass);
    });
    with_statement("::print", [&](zav_ast_t* read) {
        EXPECT_EQ(traverse(read->child1)->value, zav_obj_get_variable(ZavMainObject, "print"));
    });
}

TEST_F(Trees, AValueListYieldsAnArgumentChain) {
    // A splat is spread into the chain and an empty one adds no argument, so positions 0 to 3 hold
    // 1 to 4. Only the last has a name; the others give an empty string, not null.
    with_statement("f(1, *[2, 3], *[], k: 4)", [&](zav_ast_t* call) {
        const zav_ast_t* chain = traverse(call->child2);
        int count = 0;
        for (int i = 0; i < 4; ++i) {
            const char* name = "";
            EXPECT_EQ(integer_in(zav_ast_arg_getobjnamen(chain, i, &count, &name)), i + 1);
            EXPECT_STREQ(name, i == 3 ? "k" : "");
        }
        EXPECT_EQ(count, 4);
    });
}

TEST_F(Trees, AnElementTargetYieldsItsReceiverWithTheIndices) {
    with_statement("self[1, 2] = 3", [&](zav_ast_t* assignment) {
        const zav_ast_t* target = traverse(assignment->child1);
        EXPECT_EQ(target->value, ZavMainObject);
        ASSERT_EQ(zav_ast_arg_num(target->child2), 2);
        // The chain starts at its last argument, so the head holds 2 and not 1.
        EXPECT_EQ(integer_in(target->child2->value), 2);
        EXPECT_EQ(traverse(assignment->child1->child1)->last_column, 4);
    });
}

TEST_F(Trees, FormalsAreEvaluatedThenDeclaredThenBound) {
    zav_ast_t* fitting = arguments({"1", "k: 7", "2"});
    zav_ast_t* excessive = arguments({"3", "j: 8"});
    with_statement("{ |a, b = 2 + 3, c = 6, k:|: }", [&](zav_ast_t* block) {
        // The first pass only evaluates the defaults and returns the list, which starts at its
        // last formal, k. Binding fails at this stage because the variables do not exist yet.
        zav_ast_t* formals = traverse(block->child1);
        ASSERT_EQ(zav_ast_llist_count(formals), 4);
        EXPECT_EQ(formals->type, AST_TYPE_FARG_BOUND);
        EXPECT_STREQ(static_cast<zav_ast_farg_t*>(formals->value)->name, "k");
        EXPECT_EQ(messages(zav_ast_llist_setfargs(scope, formals, fitting, parser, pool())),
                  "Cannot find variable 'a'");

        // The second pass declares the variables in the scope and returns null on success, with b
        // = 2 + 3 already set to 5. A further pass meets existing variables and yields an
        // exception.
        EXPECT_EQ(traverse(formals), nullptr);
        EXPECT_EQ(local("b"), 5);
        EXPECT_EQ(traverse(formals)->type, AST_TYPE_EXCEPTION);

        // Positional values go to a and b in order, past the named one between them: 1 and 2. c
        // keeps its default 6, and k gets 7 by name.
        EXPECT_OK(zav_ast_llist_setfargs(scope, formals, fitting, parser, pool()));
        EXPECT_THAT((std::vector{local("a"), local("b"), local("c"), local("k")}),
                    testing::ElementsAre(1, 2, 6, 7));
        // Binding uses up the arguments it hands out, so none is left here. An argument list can
        // serve for one binding only.
        EXPECT_EQ(zav_ast_llist_get_next_norm_farg_val(zav_ast_llist_last(fitting)), nullptr);

        EXPECT_EQ(messages(zav_ast_llist_setfargs(scope, formals, excessive, parser, pool())),
                  "Cannot find value for the required named argument 'k'");
        // No formal is called j, so its value has not been taken and can still be fetched by name.
        EXPECT_EQ(integer_in(zav_ast_llist_get_next_named_farg_val(zav_ast_llist_last(excessive), "j")), 8);
    });
}

TEST_F(Trees, BecomeMethodsThatOutliveTheirLine) {
    zavkl_obj_t* klass = new_class("Scaler");
    zavkl_obj_t* package = new_package();
    zavkl_obj_t* object = create(klass, ZAV_OBJ_KEEP);
    ASSERT_OK(zav_obj_append_package(object, package));

    with_statement("{ |a, b = 10|: a * b }", [&](zav_ast_t* block) {
        zav_ast_t* body = block->child2;
        zav_ast_t* formals = block->child1;
        // Called twice. The messages of the second call lead from the class to its package, which
        // shows that the methods of a class are stored there and that a taken name is refused.
        const auto add_to_class = [&] {
            return zav_class_add_method_deffunc(klass, "by_class", body, formals, 0, 0, nullptr, parser,
                                                pool(), pool());
        };
        EXPECT_OK(add_to_class());
        EXPECT_EQ(messages(add_to_class()),
                  "Cannot add def-method to class.|Cannot add def-method to package.|"
                  "Cannot add method to package.|Method 'by_class' already exists in package.");
        // These formals are already evaluated, so no parser is needed. The other calls pass them
        // as parsed, together with the parser that evaluates the defaults.
        EXPECT_OK(zav_obj_add_method_deffunc(object, "own", body, traverse(formals), 0, 0, nullptr, nullptr,
                                             pool(), pool()));

        zavkl_obj_t* func = nullptr;
        zavkl_obj_t* variable = nullptr;
        ASSERT_OK(zav_pkg_add_method_deffunc(package, "by_package", body, formals, 5, 0, &func, &variable,
                                             parser, pool(), pool()));
        EXPECT_EQ(zav_var_get_object(variable), func);
        EXPECT_EQ(zav_func_get_flags(func), 5U);

        // A function, unlike a method, takes the place of an earlier one.
        EXPECT_OK(zav_obj_add_deffunc(object, "F", nullptr, nullptr, 0, 0, nullptr, parser, pool(), pool()));
        EXPECT_OK(zav_obj_add_deffunc(object, "F", body, formals, 0, 0, nullptr, parser, pool(), pool()));
    });
    // Runs after the parsed statement is gone, so the functions must not depend on its memory. The
    // default b = 10 gives 1 * 10, 2 * 10 and 4 * 10, and the package method gets both values: 3 *
    // 2.
    EXPECT_EQ(run_with(object, "print(it.own(1), it.by_class(2), it.by_package(3, 2), (it)::F(4))"),
              "10 20 6 40\n");
}

}  // namespace
}  // namespace zav::test
