/*
 * Checks the containers of the kernel by giving their nodes letters as tags and spelling the tags
 * into a word as they are walked, so that order, removal and early stops can all be read from one
 * string. The fixture owns a pool that serves the containers built in a pool, and its pointer
 * doubles as a piece of data to store and find again. Containers on the heap are destroyed by the
 * tests themselves. Callbacks that fail at the letter b show how far a walk got before it stopped.
 * Tries are compared with a std::set that goes through the same random steps.
 */
#include <zavkl/cdlist.h>
#include <zavkl/hook.h>
#include <zavkl/stack.h>
#include <zavkl/strlist.h>
#include <zavkl/tree.h>
#include <zavkl/trie.h>

#include <random>
#include <set>

#include "tests/support/support.hpp"

namespace zav::test {
namespace {

// Tags are letters, and a walk spells them into the string that is its user pointer.
void spell(uint32_t tag, void*, void* word) {
    *static_cast<std::string*>(word) += static_cast<char>(tag);
}

// The letter is spelled before the failure, so the b at which a walk stops is part of the word.
zavkl_error_t* spell_to_b(uint32_t tag, void* data, void* word) {
    spell(tag, data, word);
    return tag == 'b' ? fail(7) : Error();
}

// The type of the list is left open because some walks take the handle and others its address,
// which they can then set to null.
template <typename Walk, typename List>
std::string spelled(Walk walk, List list) {
    std::string word;
    walk(list, spell, &word);
    return word;
}

class Containers : public testing::Test {
protected:
    zavkl_dl_node_t* list_of(std::string_view tags) {
        zavkl_dl_node_t* list = nullptr;
        for (const char tag : tags) EXPECT_OK(zavkl_dl_append(&list, tag, nullptr, nullptr, pool_));
        return list;
    }

    Pool owner_ = new_pool();
    apr_pool_t* pool_ = owner_.get();
    std::string word_;
};

TEST_F(Containers, HeapListsKeepTheirHandle) {
    zavkl_dl_node_t* list = nullptr;
    ASSERT_OK(zavkl_dlm_append(&list, 'c', pool_, nullptr));
    ASSERT_OK(zavkl_dlm_prepend(&list, 'a', nullptr, nullptr));
    ASSERT_OK(zavkl_dlm_append(&list, 'e', nullptr, nullptr));
    // The handle is still on c, the first node added, so b and d go to either side of c and not to
    // the ends.
    ASSERT_OK(zavkl_dlm_add_before(&list, 'b', nullptr, nullptr));
    ASSERT_OK(zavkl_dlm_add_after(&list, 'd', nullptr, nullptr));
    EXPECT_EQ(spelled(zavkl_dl_walk, list), "abcde");
    // Finds the node by its data: c is the one that holds pool_. As the handle was on c, it moves
    // on to d.
    zavkl_dlm_delete_obj(&list, pool_);
    EXPECT_EQ(list->tag, 'd');
    // Goes backwards from the node before the handle, b and a, and then forwards from the handle,
    // d and e.
    EXPECT_EQ(spelled(zavkl_dlm_destroy_func, &list), "bade");
    EXPECT_EQ(list, nullptr);
}

TEST_F(Containers, AnyTwoNodesChangePlaces) {
    // The 16 pairs include neighbours in both orders and a node with itself, where relinking goes
    // wrong most easily.
    for (int pair = 0; pair < 16; ++pair) {
        std::string expected = "abcd";
        zavkl_dl_node_t* list = list_of(expected);
        ASSERT_OK(zavkl_dl_exchange(zavkl_dl_get_n(list, pair / 4), zavkl_dl_get_n(list, pair % 4)));
        std::swap(expected[pair / 4], expected[pair % 4]);
        // A walk covers the whole list from its first node, even when it is handed the last one.
        EXPECT_EQ(spelled(zavkl_dl_walk, zavkl_dl_get_last(list)), expected);
    }
    // Nodes of two different lists are refused.
    EXPECT_EQ(code_of(zavkl_dl_exchange(list_of("ab"), list_of("c"))), 120051);
}

TEST_F(Containers, HooksAreSortedByExchange) {
    // INT32_MIN would overflow a comparison by subtraction, as 2 - INT32_MIN does not fit in 32
    // bits. Nodes of equal order may change places: exchanging a and c gives "cba", where a stable
    // sort would give "cab".
    zav_hook_t hooks[] = {{.order = 2}, {.order = 2}, {.order = INT32_MIN}};
    zavkl_dl_node_t* list = list_of("abc");
    for (int i = 0; i < 3; ++i) zavkl_dl_get_n(list, i)->data = &hooks[i];
    ASSERT_OK(zavkl_dl_bubsort(list, zavkl_hook_bubsort_callback, nullptr));
    EXPECT_EQ(spelled(zavkl_dl_walk, list), "cba");
}

TEST_F(Containers, ListWalksStopAndRemove) {
    zavkl_dl_node_t* list = list_of("abcd");
    EXPECT_EQ(code_of(zavkl_dl_walk_err_first(list, spell_to_b, &word_)), 7);
    // The word becomes "abab", as this call too stops at b. Its node is removed even though its
    // callback failed: after c is taken out below, d alone is left.
    EXPECT_EQ(code_of(zavkl_dl_destroy_errfunc(&list, spell_to_b, &word_)), 7);
    EXPECT_EQ(word_, "abab");
    zavkl_dl_dwalk(
        &list, [](uint32_t tag, void*, void*) -> int32_t { return tag == 'c'; }, nullptr);
    EXPECT_EQ(spelled(zavkl_dl_walk, list), "d");

    zavkl_dl_node_t* lists[] = {list_of("xyz"), list};
    const auto both = [](uint32_t, uint32_t* tags, void**, void* word) {
        spell(tags[0], nullptr, word);
        spell(tags[1] ? tags[1] : '-', nullptr, word);
        // The stop value ends the walk without counting as an error, so z is not reached. A list
        // that has run out shows the tag 0, here written as "-".
        return tags[0] == 'y' ? ZavklDLlistStopWalking : nullptr;
    };
    word_.clear();
    EXPECT_OK(zavkl_dl_mwalk_err_first(lists, 2, both, &word_));
    EXPECT_EQ(word_, "xdy-");
}

TEST_F(Containers, CellsAreWalkedAroundTheHandleAndReused) {
    zavkl_cdl_cell_t* list = nullptr;
    for (const char tag : {'a', 'b', 'c'}) ASSERT_OK(zavkl_cdl_prepend(&list, tag, nullptr, nullptr, pool_));
    for (const char tag : {'d', 'e'}) ASSERT_OK(zavkl_cdl_add(&list, tag, nullptr, nullptr, pool_));
    EXPECT_EQ(spelled(zavkl_cdl_walk, list), "abced");
    zavkl_cdl_walk_free(
        list, [](uint32_t tag, void*, void*) -> int32_t { return tag == 'c' || tag == 'e'; }, nullptr);
    // This walk starts elsewhere than the one above: "bad" is the ring a, b, d read backwards from
    // b.
    EXPECT_EQ(spelled(zavkl_cdl_flwalk, list), "bad");
    EXPECT_EQ(zavkl_cdl_get_n(list, 2)->tag, 'd');
    // Cells that were freed are kept for reuse and handed out in the order in which the walk met
    // them, c before e, then null.
    EXPECT_EQ(zavkl_cdl_get_ready(list)->tag, 'c');
    EXPECT_EQ(zavkl_cdl_get_ready(list)->tag, 'e');
    EXPECT_EQ(zavkl_cdl_get_ready(list), nullptr);
}

TEST_F(Containers, StackCopiesAreIndependent) {
    zavkl_stk_t *stack = nullptr, *copy = nullptr;
    ASSERT_OK(zavkl_stk_create(&stack, pool_));
    for (const char tag : {'a', 'b', 'c'}) ASSERT_OK(zavkl_stk_push(stack, tag, pool_, pool_));
    ASSERT_OK(zavkl_stk_copy(stack, &copy, pool_));
    // The fourth pop finds the stack empty and returns null. The copy still has its three entries
    // afterwards.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(zavkl_stk_pop(stack), i < 3 ? pool_ : nullptr);
    EXPECT_EQ(zavkl_stk_count(stack), 0);
    EXPECT_EQ(zavkl_stk_count(copy), 3);
    EXPECT_EQ(spelled(zavkl_stk_walk, copy), "cba");
}

TEST_F(Containers, TokensRunAcrossStringsAndHaveAnyLength) {
    zavkl_strlist_t source{}, tokens{};
    EXPECT_EQ(code_of(zavkl_strlist_tokenize(&source, &tokens, " ", pool_)), 120061);
    const std::string long_token(5000, 'q');
    for (const char* string : {"a, b", "c \"y z\"w\" \"\" \"", long_token.c_str()})
        ASSERT_OK(zavkl_strlist_addlast(&source, string, pool_));
    EXPECT_EQ(code_of(zavkl_strlist_tokenize(&source, &tokens, "", pool_)), 120060);
    // No separator stands between b and c, so they join across two strings. Quotes at the start of
    // a token keep the space in "y z", while the one after w is an ordinary character. The empty
    // pair of quotes gives no token, and the last quote opens one that runs through the next
    // string.
    ASSERT_OK(zavkl_strlist_tokenize(&source, &tokens, " ,", pool_));
    // The copy replaces what the source held, so just the five tokens are found in it.
    ASSERT_OK(zavkl_strlist_copy(&source, &tokens, pool_));
    std::vector<std::string> found;
    for (int i = 0; i < zavkl_strlist_nelts(&source); ++i) found.push_back(zavkl_strlist_getn(&source, i));
    EXPECT_THAT(found, testing::ElementsAre("a", "bc", "y z", "w\"", long_token));
    EXPECT_TRUE(zavkl_strlist_is_exists(&source, "bc"));
    EXPECT_FALSE(zavkl_strlist_is_exists(&source, "b"));
}

TEST_F(Containers, TreesAreWalkedAndRemovedInOrder) {
    zavkl_tree_node_t *root = nullptr, *a = nullptr;
    ASSERT_OK(zavkl_tree_append(&root, 'r', nullptr, nullptr, pool_));
    ASSERT_OK(zavkl_tree_append_child(root, 'a', nullptr, &a, pool_));
    ASSERT_OK(zavkl_tree_prepend_child(root, 'z', nullptr, nullptr, pool_));
    ASSERT_OK(zavkl_tree_add_after(&a, 'c', nullptr, nullptr, pool_));
    ASSERT_OK(zavkl_tree_append_child(a, 'b', nullptr, nullptr, pool_));
    // root->child stays on a, the child that was added first, although z now stands before it. To
    // find the first child, one has to go back from there.
    EXPECT_EQ(root->child, a);
    // Counts z, a, b and c: the siblings on both sides with their children, but not the parent.
    EXPECT_EQ(zavkl_tree_count(a), 4);
    zavkl_tree_walk(root, spell, spell, &word_);
    EXPECT_EQ(std::exchange(word_, ""), "rzzabbaccr");
    EXPECT_EQ(code_of(zavkl_tree_walk_err_first(root, spell_to_b, nullptr, &word_)), 7);
    // Children are removed before their parent, so z and b are spelled and a is not reached. The
    // node b is gone despite its failure, as the last two checks show.
    EXPECT_EQ(code_of(zavkl_tree_delete_errfunc(root, spell_to_b, &word_)), 7);
    EXPECT_EQ(word_, "rzabzb");
    EXPECT_EQ(spelled(zavkl_tree_node_delete_func, a), "a");
    EXPECT_EQ(spelled(zavkl_tree_delete_func, root), "cr");
}

TEST_F(Containers, DepthNeedsNoStack) {
    constexpr int kDepth = 300'000;
    zavkl_tree_node_t* root = nullptr;
    ASSERT_OK(zavkl_treem_create(0, nullptr, &root));
    zavkl_tree_node_t* node = root;
    // Each new node becomes the parent of the next, which makes a single chain.
    for (int i = 1; i < kDepth; ++i) ASSERT_FALSE(zavkl_treem_append_child(node, 0, nullptr, &node));
    EXPECT_EQ(zavkl_tree_count(root), kDepth);
    zavkl_treem_destroy(&root);

    // These are 300,000 half bytes. The second key is the first without its last letter, so one
    // key ends inside the other.
    const std::string key(kDepth / 2, 'k');
    zavkl_trie_t* trie = nullptr;
    ASSERT_OK(zavkl_triem_create(&trie));
    for (const size_t length : {key.size(), key.size() - 1})
        ASSERT_OK(zavkl_triem_insert(trie, key.data(), length, pool_));
    EXPECT_EQ(zavkl_trie_search(trie, key.data(), key.size()), pool_);
    zavkl_triem_destroy(&trie);
}

TEST_F(Containers, TriesAgreeWithASet) {
    // The trie walks its keys by the low half of each byte first. So 0x21 comes before 0x12, which
    // comes before 0x1f.
    const auto by_nibbles = [](const std::string& a, const std::string& b) {
        const auto swapped = [](char c) { return (c & 15) << 4 | c >> 4; };
        return std::ranges::lexicographical_compare(a, b, {}, swapped, swapped);
    };
    std::set<std::string, decltype(by_nibbles)> model;
    zavkl_trie_t* trie = nullptr;
    ASSERT_OK(zavkl_triem_create(&trie));
    // Without a seed of its own the generator gives the same steps in each run, so a failure can
    // be repeated.
    std::mt19937 random;
    for (int step = 0; step < 2000; ++step) {
        std::string key(random() % 4, 0);
        // Index 3 picks the NUL that ends the literal, so zero bytes occur in keys as well. With
        // up to three of four bytes there are 85 keys, the empty one among them, so 2000 steps
        // often meet a key again.
        for (char& c : key) c = "\x21\x12\x1f"[random() % 4];
        ASSERT_EQ(zavkl_trie_search(trie, key.data(), key.size()) != nullptr, model.contains(key));
        if (random() % 2) {
            // A new key gives -1, and one that is already there is refused. Deleting may also hit
            // a key that is absent.
            ASSERT_EQ(code_of(zavkl_triem_insert(trie, key.data(), key.size(), pool_)),
                      model.insert(key).second ? -1 : 120082);
        } else {
            zavkl_triem_delete(trie, key.data(), key.size());
            model.erase(key);
        }
    }
    using Keys = std::vector<std::string>;
    Keys keys;
    const auto collect = [](uint64_t length, const char* key, void*, void* all) {
        static_cast<Keys*>(all)->emplace_back(key, length);
    };
    zavkl_trie_walk(trie, collect, &keys);
    EXPECT_EQ(keys, Keys(model.begin(), model.end()));
    // One key is left in the trie, and its root must then have shrunk back to a leaf.
    keys.pop_back();
    for (const auto& key : keys) zavkl_triem_delete(trie, key.data(), key.size());
    EXPECT_EQ(trie->root->kind, ZAVKL_TRIE_LEAF);
    zavkl_triem_destroy(&trie);
}

}  // namespace
}  // namespace zav::test
