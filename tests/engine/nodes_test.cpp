// Nodes, and reading argument chains as a function written in C does.
#include <zav/arguments.h>
#include <zav/datatype.h>
#include <zav/object.h>

#include "tests/support/interpreter.hpp"

namespace zav::test {
namespace {

// The arguments (a, key: b, c) of some call; a and b carry data of one type and c of another.
class Nodes : public InterpreterTest {
protected:
    // Two distinct ids in the dynamic range, so that a type check can tell c_ from a_ and b_.
    static constexpr uint32_t kOneType = ZAV_DTYPE_FIRST_DYNAMIC + 50;
    static constexpr uint32_t kOtherType = kOneType + 1;

    zavkl_obj_t* new_object(uint32_t type) {
        zavkl_obj_t* object = nullptr;
        EXPECT_OK(zav_obj_create(&object, type, this, 0, nullptr, nullptr, pool_.get()));
        return object;
    }

    // Besides collecting the values, checks that the count promised at the start matches them and
    // that an iterator at its end stays there.
    std::vector<void*> iterated(uint32_t mode, uint32_t filter) {
        zav_ast_iter_t iterator;
        const size_t count = zav_ast_arg_iter_init(&iterator, head_, mode, filter);
        std::vector<void*> values;
        while (const zav_ast_t* element = zav_ast_arg_iter_next(&iterator)) values.push_back(element->value);
        EXPECT_EQ(zav_ast_arg_iter_next(&iterator), nullptr);
        EXPECT_EQ(values.size(), count);
        return values;
    }

    // The pool comes first because the members below are allocated from it as they are
    // initialised.
    Pool pool_ = new_pool();
    zavkl_obj_t* a_ = new_object(kOneType);
    zavkl_obj_t* b_ = new_object(kOneType);
    zavkl_obj_t* c_ = new_object(kOtherType);
    // Each new node takes the previous one as its child, so the chain runs backwards: head_ is the
    // last argument, c, and a_ lies at the far end.
    zav_ast_t* first_ = zav_ast_newast(AST_TYPE_VALUES, a_, nullptr, nullptr, pool_.get());
    zav_ast_t* named_ = zav_ast_newnarg(AST_TYPE_VALUES, "key", b_, first_, pool_.get());
    zav_ast_t* head_ = zav_ast_newast(AST_TYPE_VALUES, c_, named_, nullptr, pool_.get());
};

using testing::ElementsAre;

TEST_F(Nodes, ArgumentsByPosition) {
    int count = 0;
    const char* name = nullptr;
    // Positions follow the source, so 0 is a_ at the end of the chain. The count covers the whole
    // chain, named argument included.
    EXPECT_EQ(zav_ast_arg_getobjnamen(head_, 0, &count, &name), a_);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(zav_ast_arg_getobjnamen(head_, 1, &count, &name), b_);
    EXPECT_STREQ(name, "key");
    EXPECT_EQ(zav_ast_arg_getobjn(head_, 3, &count), nullptr);
    EXPECT_EQ(zav_ast_arg_getobj(head_), c_);
    EXPECT_EQ(zav_ast_arg_getobj(nullptr), nullptr);
}

TEST_F(Nodes, IterationStaysInsideTheChain) {
    // Gives head_ a parent, as in a real call. Its value, `this`, would show up in the lists if
    // iteration climbed past head_.
    zav_ast_newast(AST_TYPE_CALL, this, nullptr, head_, pool_.get());
    EXPECT_THAT(iterated(ZAV_ITER_SOURCE_ORDER, ZAV_ITER_POSITIONAL | ZAV_ITER_NAMED),
                ElementsAre(a_, b_, c_));
    EXPECT_THAT(iterated(ZAV_ITER_CHAIN_ORDER, ZAV_ITER_POSITIONAL), ElementsAre(c_, a_));
    EXPECT_THAT(iterated(ZAV_ITER_SOURCE_ORDER, ZAV_ITER_NAMED), ElementsAre(b_));
    head_ = nullptr;
    EXPECT_THAT(iterated(ZAV_ITER_SOURCE_ORDER, ZAV_ITER_POSITIONAL), ElementsAre());
}

TEST_F(Nodes, EachArgumentIsConsumedOnce) {
    // A search that finds nothing consumes nothing: a_ is still the next positional argument. The
    // later searches start from first_ again and skip what has been taken, and the positional ones
    // pass over b_ without using it up.
    EXPECT_EQ(zav_ast_llist_get_next_named_farg_val(first_, "other"), nullptr);
    EXPECT_EQ(zav_ast_llist_get_next_norm_farg_val(first_), a_);
    EXPECT_EQ(zav_ast_llist_get_next_norm_farg_val(first_), c_);
    EXPECT_EQ(zav_ast_llist_get_next_norm_farg_val(first_), nullptr);
    EXPECT_EQ(zav_ast_llist_get_next_named_farg_val(first_, "key"), b_);
    EXPECT_EQ(zav_ast_llist_get_next_named_farg_val(first_, "key"), nullptr);
}

TEST_F(Nodes, TypesAreCheckedInSourceOrder) {
    EXPECT_EQ(zav_ast_check_args_types(head_, kOneType, kOneType, kOtherType), 0u);
    // The result is the position, counted from 1, of the first mismatch: b_ is second and has
    // kOneType. In the next check the types end before the arguments do.
    EXPECT_EQ(zav_ast_check_args_types(head_, kOneType, kOtherType, kOneType), 2u);
    EXPECT_EQ(zav_ast_check_args_types(head_, kOneType, 0), ZAV_ARG_TYPES_EXHAUSTED);
    EXPECT_EQ(zav_ast_check_args_types(nullptr), 0u);
}

TEST_F(Nodes, WalksEndAtTheFirstError) {
    std::vector<void*> seen;
    const auto until_named = [](zav_ast_t* node, void* data) -> zavkl_error_t* {
        static_cast<std::vector<void*>*>(data)->push_back(node->value);
        return node->flags & ZAV_AST_FLAG_NAMED ? fail(5) : Error{};
    };
    // This walk goes down from head_ and stops at b_ after c_. The next one climbs from first_ and
    // stops at b_ after a_, so `seen` holds two entries from each.
    EXPECT_EQ(code_of(zav_ast_llist_walk_err_first(head_, until_named, &seen)), 5);
    EXPECT_EQ(code_of(zav_ast_pwalk_err_first(first_, until_named, &seen)), 5);
    EXPECT_THAT(seen, ElementsAre(c_, b_, a_, b_));
}

TEST_F(Nodes, OverwritingKeepsFlagsAndParent) {
    // first_ moves from the first child to the second, which takes it out of the chain and makes
    // named_ the last node.
    zav_ast_set(named_, AST_TYPE_OBJECT, a_, nullptr, first_);
    EXPECT_EQ(named_->flags, ZAV_AST_FLAG_NAMED);
    EXPECT_EQ(named_->parent, head_);
    EXPECT_EQ(zav_ast_llist_last(head_), named_);
    EXPECT_FALSE(zav_ast_isexc(named_));
}

}  // namespace
}  // namespace zav::test
