// Kernel objects, their signals and the two registries.
#include <zavkl/objtype.h>
#include <zavkl/signal.h>

#include <functional>
#include <list>

#include "tests/support/support.hpp"

namespace zav::test {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr int32_t kPing = 100;

// What the slots and cleanups of the running test have done, in order.
std::string events;

// Each letter makes a function with its own address, which lets zavkl_obj_cleanup_deregister tell
// one cleanup from another.
template <char kLetter>
void note_cleanup(zavkl_obj_t*, void*) {
    events += kLetter;
}

// The object must have a name, since appending a null pointer to a std::string is undefined. The
// name is read at the time of death, so a rename shows.
void note_name(zavkl_obj_t* object, void*) {
    events += zavkl_obj_get_name(object);
}

// Adds the first letter of the destination's name, the slot's own letter and a space, so slot f
// toward b gives "bf ". The destination must be a named object.
template <char kLetter>
void note_slot(zavkl_obj_t*, int32_t, void* destination, void*, void*) {
    events += {*zavkl_obj_get_name(static_cast<zavkl_obj_t*>(destination)), kLetter, ' '};
}

// Gives each test an empty event record and a pool for its objects. Objects that a test leaves
// alive die with the pool after the test body and can still add to events, so the constructor has
// to clear it.
class KernelObjects : public testing::Test {
protected:
    KernelObjects() { events.clear(); }

    // A null home means the fixture's pool, so this cannot make an object without a home.
    zavkl_obj_t* create(const char* name, apr_pool_t* home = nullptr) {
        zavkl_obj_t* object = nullptr;
        EXPECT_OK(zavkl_obj_create(&object, name, home ? home : pool.get()));
        return object;
    }

    // An object that notes its name when it dies.
    zavkl_obj_t* mortal(const char* name, apr_pool_t* home = nullptr) {
        zavkl_obj_t* object = create(name, home);
        EXPECT_OK(zavkl_obj_cleanup_register(object, note_name, nullptr));
        return object;
    }

    Pool pool = new_pool();
};

// The cleanup registered first keeps the first place and the rest run in reverse: A, then D, C, B.
// When A is taken out, B does not inherit the place, and the order is D, C, B.
TEST_F(KernelObjects, CleanupsRunFirstOneFirstAndThenFromTheLatestBack) {
    for (const bool without_a : {false, true}) {
        events.clear();
        zavkl_obj_t* object = create(nullptr);
        for (const auto cleanup :
             {note_cleanup<'A'>, note_cleanup<'B'>, note_cleanup<'C'>, note_cleanup<'D'>}) {
            ASSERT_OK(zavkl_obj_cleanup_register(object, cleanup, nullptr));
        }
        EXPECT_EQ(zavkl_obj_cleanup_deregister(object, note_name), nullptr);
        if (without_a) {
            EXPECT_NE(zavkl_obj_cleanup_deregister(object, note_cleanup<'A'>), nullptr);
        }
        zavkl_obj_destroy(object);
        EXPECT_EQ(events, without_a ? "DCB" : "ADCB");
    }
}

TEST_F(KernelObjects, EveryRoadToTheEndRunsTheCleanupOnce) {
    // What lives in an object's own pool outlasts zavkl_obj_destroy's cleanups, but goes first with a pool.
    const struct {
        std::function<void(zavkl_obj_t*, apr_pool_t* home)> end;
        const char* order;
    } roads[] = {
        {[](zavkl_obj_t* object, apr_pool_t*) { zavkl_obj_destroy(object); }, "oi"},
        {[](zavkl_obj_t* object, apr_pool_t*) { apr_pool_destroy(zavkl_obj_get_pool(object)); }, "io"},
        {[](zavkl_obj_t*, apr_pool_t* home) { apr_pool_clear(home); }, "io"},
    };
    for (const auto& road : roads) {
        events.clear();
        Pool home = new_pool();
        zavkl_obj_t* outer = mortal("o", home.get());
        mortal("i", zavkl_obj_get_pool(outer));
        road.end(outer, home.get());
        EXPECT_EQ(events, road.order);

        // The home must still be usable after each road. Ending it adds just the n; a cleanup left
        // registered for o or i would add its letter a second time.
        mortal("n", home.get());
        home.reset();
        EXPECT_EQ(events, std::string(road.order) + "n");
    }
}

TEST_F(KernelObjects, ACleanupMayDestroyItsObjectOrItsPool) {
    Pool home = new_pool();
    zavkl_obj_t* object = mortal("a", home.get());
    mortal("b", home.get());
    zavkl_obj_get_pool(object);
    // The first call re-enters a destroy already under way and must not start the cleanups again.
    // The second takes away the pool that holds the dying object, so the outer zavkl_obj_destroy
    // must not rely on that memory once the cleanup returns.
    const auto destroy_both = [](zavkl_obj_t* dying, void* its_home) {
        zavkl_obj_destroy(dying);
        static_cast<Pool*>(its_home)->reset();
    };
    ASSERT_OK(zavkl_obj_cleanup_register(object, destroy_both, &home));
    zavkl_obj_destroy(object);
    EXPECT_EQ(events, "ab");
}

// The destroyed signal goes out first (p1), then the parent's cleanup runs (p), then the children
// die in the order they were added: b, u, a. The removed x no longer belongs to the parent and
// survives it.
TEST_F(KernelObjects, ChildrenDieAfterTheirParentInTheOrderTheyCame) {
    zavkl_obj_t* parent = mortal("p");
    zavkl_obj_t* unnamed = create(nullptr);
    ASSERT_OK(zavkl_obj_cleanup_register(unnamed, note_cleanup<'u'>, nullptr));
    for (zavkl_obj_t* child : {mortal("b"), unnamed, mortal("a"), mortal("x")})
        ASSERT_OK(zavkl_obj_addc(parent, child));
    ASSERT_OK(zavkl_obj_connect(parent, ZAVKL_SIG_DESTROYED, parent, note_slot<'1'>, nullptr));
    ASSERT_NE(zavkl_obj_removec(parent, "x", nullptr), nullptr);
    zavkl_obj_destroy(parent);
    EXPECT_EQ(events, "p1 pbua");
}

TEST_F(KernelObjects, ChildrenAreFoundByAUniqueName) {
    zavkl_obj_t* parent = create("p");
    zavkl_obj_t* first = create("a");
    zavkl_obj_t* second = create("a");
    ASSERT_OK(zavkl_obj_addc(parent, first));
    EXPECT_EQ(
        printed(zavkl_obj_addc(parent, second)),
        "Error(120102): Cannot add child to object \nError(120102): There is already a child with name 'a' \n");
    EXPECT_EQ(zavkl_obj_getc(parent, "a"), first);
    // With both a name and an object given, both must match. The name b does not fit first, so
    // nothing is removed.
    EXPECT_EQ(zavkl_obj_removec(parent, "b", first), nullptr);

    EXPECT_EQ(zavkl_obj_removec(parent, nullptr, first), first);
    ASSERT_OK(zavkl_obj_addc(parent, second));
    // By now first is no longer a child, so its death must not take the entry a, which belongs to
    // second. The death of second, still a child, does remove it.
    zavkl_obj_destroy(first);
    EXPECT_EQ(zavkl_obj_getc(parent, "a"), second);
    zavkl_obj_destroy(second);
    EXPECT_EQ(zavkl_obj_getc(parent, "a"), nullptr);
}

TEST_F(KernelObjects, ARenamedChildKeepsItsOldNameReadableAndIndexed) {
    zavkl_obj_t* parent = nullptr;
    // Made directly, because create would replace the null home with the fixture's pool. The
    // destroy below is what ends this parent.
    ASSERT_OK(zavkl_obj_create(&parent, nullptr, nullptr));
    zavkl_obj_t* child = mortal("first");
    const char* first = zavkl_obj_get_name(child);
    ASSERT_OK(zavkl_obj_addc(parent, child));
    ASSERT_OK(zavkl_obj_set_name(child, nullptr));
    ASSERT_OK(zavkl_obj_set_name(child, "second"));
    EXPECT_STREQ(first, "first");
    // The parent finds a child by the name it had when it was added, so a rename does not break
    // this lookup.
    EXPECT_EQ(zavkl_obj_getc(parent, "first"), child);
    zavkl_obj_destroy(parent);
    EXPECT_EQ(events, "second");
}

TEST_F(KernelObjects, TheStopSentinelOutlivesAWalkThatWrappedIt) {
    const auto stop = [](uint32_t, void*, void*) { return ZavklDLlistStopWalking; };
    // The walk visits the object itself too, so even without children the callback returns the
    // sentinel, which is wrapped like an ordinary error. Freeing that chain must spare the shared
    // sentinel, or the next error could overwrite its message.
    EXPECT_EQ(printed(zavkl_obj_child_walk_err_first(create("a"), stop, nullptr, nullptr)),
              "Error: Cannot walk objects childs \nError: ZavklDLlistStopWalking \n");
    Error other = fail(0, "A chain that would get the sentinel's memory.");
    EXPECT_STREQ(ZavklDLlistStopWalking->message, "ZavklDLlistStopWalking");
    other.clear();
}

TEST_F(KernelObjects, ChildrenAreWalkedAndChosenByTheirType) {
    zavkl_obj_t* parent = create("p");
    for (const uint32_t type : {3, 5, 7}) {
        zavkl_obj_t* child = create(nullptr);
        ASSERT_OK(zavkl_obj_set_type(child, type));
        ASSERT_OK(zavkl_obj_addc(parent, child));
    }
    // Both 5 and 7 satisfy the test; the one added first goes.
    zavkl_obj_t* removed = zavkl_obj_removec_func(
        parent, [](uint32_t tag, void*, void*) -> int { return tag > 3; }, nullptr);
    EXPECT_EQ(zavkl_obj_get_type(removed), 5U);

    const auto note = [](uint32_t tag, void*, void*) -> zavkl_error_t* {
        events += std::to_string(tag);
        return nullptr;
    };
    // One callback runs before an object's children and one after them: 0 opens the parent, 3 and
    // 7 each come twice, and 0 closes it.
    EXPECT_OK(zavkl_obj_child_walk_err_first(parent, note, note, nullptr));
    EXPECT_EQ(events, "033770");
    const auto refuse = [](uint32_t, void*, void*) -> zavkl_error_t* { return fail(0, "No."); };
    EXPECT_EQ(printed(zavkl_obj_child_walk_err_first(parent, refuse, nullptr, nullptr)),
              "Error: Cannot walk objects childs \nError: No. \n");
}

TEST_F(KernelObjects, AnEmbeddedObjectCostsNothingUntilItIsUsed) {
    // The hooks note K, R and C. A question mark shows a broken rule: extras still present when
    // the second hook runs, or a code other than kPing in the third.
    const zavkl_obj_kind_t kind{pool.get(), kPing, [](zavkl_obj_t*) { events += 'K'; },
                                [](zavkl_obj_t* object) { events += object->extras ? '?' : 'R'; },
                                [](zavkl_obj_t*, int32_t code) -> zavkl_error_t* {
                                    events += code == kPing ? "C" : "?";
                                    return nullptr;
                                }};
    zavkl_obj_t object{1, 0, nullptr, &kind, nullptr};
    // kPing comes with the kind, so no zavkl_obj_add_signal is needed, and neither this call nor
    // the query below may allocate extras.
    EXPECT_OK(zavkl_obj_emit_signal(&object, kPing, nullptr));
    EXPECT_FALSE(zavkl_obj_has_slots(&object, kPing));
    EXPECT_EQ(object.extras, nullptr);

    Pool home = new_pool();
    ASSERT_OK(zavkl_obj_set_home(&object, home.get()));
    ASSERT_OK(zavkl_obj_connect(&object, kPing, create("b"), note_slot<'f'>, nullptr));
    EXPECT_TRUE(zavkl_obj_has_slots(&object, kPing));
    for (const auto cleanup : {note_cleanup<'1'>, note_cleanup<'2'>})
        ASSERT_OK(zavkl_obj_cleanup_register(&object, cleanup, nullptr));
    home.reset();
    // K takes the place of the first cleanup, so the registered ones run from the latest back, 2
    // before 1. R comes last, when the extras are gone.
    EXPECT_EQ(events, "CK21R");
}

// Adds three objects and gives kPing to a alone. The members are built before the constructor body
// runs, so a exists when the signal is added.
class Signals : public KernelObjects {
protected:
    Signals() { EXPECT_OK(zavkl_obj_add_signal(a, kPing)); }

    void connect(zavkl_obj_t* destination, zavkl_obj_slot_fn slot, void* user = nullptr) {
        EXPECT_OK(zavkl_obj_connect(a, kPing, destination, slot, user));
    }

    // Makes the action a slot toward the destination.
    void on_ping(zavkl_obj_t* destination, std::function<void()> action) {
        // A slot is a plain function pointer, so the action travels as the user pointer. All
        // actions share one function, so a second action toward the same destination would replace
        // the first.
        connect(
            destination,
            [](zavkl_obj_t*, int32_t, void*, void* user, void*) {
                (*static_cast<std::function<void()>*>(user))();
            },
            &actions.emplace_back(std::move(action)));
    }

    // What one emission does.
    std::string ping() {
        events.clear();
        EXPECT_OK(zavkl_obj_emit_signal(a, kPing, nullptr));
        return events;
    }

    static std::string dump(zavkl_obj_t* object) {
        testing::internal::CaptureStderr();
        zavkl_obj_print_signals(object, stderr);
        return testing::internal::GetCapturedStderr();
    }

    // Slots hold the addresses of these elements. A list keeps them fixed as it grows, where a
    // vector could move them.
    std::list<std::function<void()>> actions;
    zavkl_obj_t* a = create("a");
    zavkl_obj_t* b = create("b");
    zavkl_obj_t* c = create("c");
};

// b was connected first, so all its slots run before c's. The repeated f toward b neither adds a
// call nor moves the first one: bf bg cf.
TEST_F(Signals, SlotsRunByDestinationInTheOrderOfConnection) {
    connect(b, note_slot<'f'>);
    connect(c, note_slot<'f'>);
    connect(b, note_slot<'g'>);
    connect(b, note_slot<'f'>);
    EXPECT_EQ(ping(), "bf bg cf ");
    zavkl_obj_disconnect(a, kPing, b, note_slot<'f'>);
    EXPECT_EQ(ping(), "bg cf ");
    // Code -1 stands for every signal and a null slot for every slot. b loses its place with its
    // last slot, so after reconnecting it runs behind c.
    zavkl_obj_disconnect(a, -1, b, nullptr);
    connect(b, note_slot<'h'>);
    EXPECT_EQ(ping(), "cf bh ");
    zavkl_obj_disconnect(a, kPing, nullptr, nullptr);
    EXPECT_EQ(ping(), "");
}

TEST_F(Signals, ASlotGetsTheLatestUserPointerAndTheData) {
    const auto copy = [](zavkl_obj_t*, int32_t code, void*, void* user, void* data) {
        *static_cast<int*>(user) += code + *static_cast<int*>(data);
    };
    int first = 0;
    int second = 0;
    int data = 7;
    connect(b, copy, &first);
    // Connecting the same slot toward the same destination again replaces the user pointer, so
    // second gets 100 + 7 and first stays 0.
    connect(b, copy, &second);
    EXPECT_OK(zavkl_obj_emit_signal(a, kPing, &data));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 107);
}

TEST_F(Signals, CodesMustExistAndBeUnique) {
    EXPECT_EQ(
        printed(zavkl_obj_add_signal(b, ZAVKL_SIG_DESTROYED)),
        "Error(120105): Cannot add signal to object. \nError(120105): A signal with code 1 already exists. \n");
    EXPECT_EQ(printed(zavkl_obj_emit_signal(b, kPing, nullptr)),
              "Error(120104): Cannot emit signal. \nError(120104): Cannot find signal with code 100. \n");
    EXPECT_EQ(code_of(zavkl_obj_connect(b, kPing, a, note_slot<'f'>, nullptr)), 120104);
}

TEST_F(Signals, ConnectedObjectsForgetEachOtherWhenOneDies) {
    connect(c, note_slot<'f'>);
    connect(b, note_slot<'f'>);
    // Connecting a to b also hangs an autodel slot on b's own destroyed signal, pointing back at
    // a. It lets a drop its slots when b dies, and it has to go when a dies first, or b would
    // later reach for a dead object.
    EXPECT_THAT(dump(b),
                testing::MatchesRegex("Object b \\(0x[0-9a-f]+\\) has 1 signal\\(s\\).\n"
                                      " Signal 1 \\(flags=0\\) has 1 destination\\(s\\).\n"
                                      "  Destination a \\(0x[0-9a-f]+\\) has 1 slots\\(s\\).\n"
                                      "   Slot> usr: \\(nil\\) callback: 0x[0-9a-f]+ \\(autodel\\)\n"));
    zavkl_obj_destroy(c);
    EXPECT_EQ(ping(), "bf ");
    zavkl_obj_destroy(a);
    EXPECT_THAT(dump(b), HasSubstr("has 0 destination(s)"));
}

TEST_F(Signals, AnObjectIsNotTiedToItself) {
    connect(a, note_slot<'f'>);
    EXPECT_THAT(dump(a), Not(HasSubstr("autodel")));
}

TEST_F(Signals, ChangesDuringAnEmissionWaitButADisconnectedSlotIsSilent) {
    connect(b, note_slot<'f'>);
    on_ping(b, [&] {
        // Emitting a signal from within its own slot does nothing here; otherwise bf would be
        // noted again and the recursion would not end.
        EXPECT_OK(zavkl_obj_emit_signal(a, kPing, nullptr));
        // A disconnect counts at once, so cf is missing from this very emission, while the new h
        // has to wait for the next one.
        zavkl_obj_disconnect(a, kPing, c, nullptr);
        connect(b, note_slot<'h'>);
        // The set of signals grows by a hundred while one of them is being emitted, and the
        // emission must not lose its place. In the second ping the codes exist already, so the
        // errors are cleared.
        for (int32_t code = 200; code < 300; ++code) zavkl_error_clear(zavkl_obj_add_signal(a, code));
    });
    connect(c, note_slot<'f'>);
    EXPECT_EQ(ping(), "bf ");
    EXPECT_EQ(ping(), "bf bh ");
}

TEST_F(Signals, ASignalRemovedByItsSlotFinishesItsEmission) {
    on_ping(b, [&] {
        // The signal stays until the emission ends, so the connect after it still succeeds and c
        // still gets its f. The new g is not heard, as the signal is gone afterwards.
        zavkl_obj_remove_signal(a, kPing);
        connect(c, note_slot<'g'>);
    });
    connect(c, note_slot<'f'>);
    EXPECT_EQ(ping(), "cf ");
    EXPECT_EQ(code_of(zavkl_obj_emit_signal(a, kPing, nullptr)), 120104);
}

TEST_F(Signals, ASlotMayDestroyTheEmitter) {
    // The rest of the emission is dropped, yet zavkl_obj_emit_signal must still return success
    // without touching the dead emitter; ping checks that result.
    on_ping(b, [&] { zavkl_obj_destroy(a); });
    connect(c, note_slot<'f'>);
    EXPECT_EQ(ping(), "");
    EXPECT_THAT(dump(c), HasSubstr("has 0 destination(s)"));
}

TEST_F(Signals, ASlotMayDestroyItsOwnALaterAndAWaitingDestination) {
    zavkl_obj_t* waiting = create("w");
    on_ping(b, [&] {
        connect(waiting, note_slot<'f'>);
        // Kills the destination whose slot is running, one whose slot comes later and one
        // connected during this emission. None of them may be called afterwards, now or in the
        // next emission, so just d answers.
        for (zavkl_obj_t* object : {b, c, waiting}) zavkl_obj_destroy(object);
    });
    for (zavkl_obj_t* destination : {b, c, create("d")}) connect(destination, note_slot<'f'>);
    EXPECT_EQ(ping(), "df ");
    EXPECT_EQ(ping(), "df ");
}

// The registries are global, so each test starts and ends them. The destructor body runs before
// the base class lets go of the pool that zavkl_obj_engine_init was given.
class Registries : public KernelObjects {
protected:
    Registries() { EXPECT_OK(zavkl_obj_engine_init(pool.get())); }
    ~Registries() override { EXPECT_OK(zavkl_obj_engine_terminate()); }

    zavkl_strlist_t* names(std::initializer_list<const char*> texts) {
        zavkl_strlist_t* list = nullptr;
        EXPECT_OK(zavkl_strlist_create(&list, pool.get()));
        for (const char* text : texts) EXPECT_OK(zavkl_strlist_addlast(list, text, pool.get()));
        return list;
    }
};

TEST_F(Registries, ObjectTypesAreNumberedAndCreateByAnyOfTheirNames) {
    uint32_t code = 0;
    const auto refuse = [](const char*, zavkl_obj_t**, apr_pool_t*) -> zavkl_error_t* {
        return fail(0, "No.");
    };
    ASSERT_OK(zavkl_objtype_register(&code, names({"x", "y"}), nullptr));
    // One taken name refuses the whole list and leaves no trace: z is still free, and the next
    // type gets number 2.
    EXPECT_EQ(code_of(zavkl_objtype_register(&code, names({"z", "y"}), nullptr)), 120101);
    ASSERT_OK(zavkl_objtype_register(&code, names({"z"}), refuse));
    EXPECT_EQ(code, 2U);
    EXPECT_EQ(zavkl_objtype_query_typecode("y"), 1U);

    zavkl_obj_t* object = nullptr;
    ASSERT_OK(zavkl_objtype_create_object("y", "it", &object, pool.get()));
    EXPECT_STREQ(zavkl_obj_get_name(object), "it");
    EXPECT_EQ(printed(zavkl_objtype_create_object("z", "it", &object, pool.get())),
              "Error: Cannot create object. \nError: No. \n");
    EXPECT_EQ(printed(zavkl_objtype_create_object("w", "it", &object, pool.get())),
              "Error: Cannot create object. Type [w] is not registered. \n");
}

TEST_F(Registries, SignalCodesAreNeverHandedOutTwice) {
    int32_t code = 0;
    for (const char* name : {"X", "Y", static_cast<const char*>(nullptr)})
        ASSERT_OK(zavkl_objsig_register(&code, name));
    EXPECT_EQ(code_of(zavkl_objsig_register(&code, "X")), 120103);
    EXPECT_EQ(zavkl_objsig_query_type("Y"), 101);
    ASSERT_OK(zavkl_objsig_deregister(101));
    EXPECT_EQ(zavkl_objsig_query_type("Y"), 0);
    // X, Y and the unnamed signal took 100, 101 and 102. The name Y is free again but 101 is not
    // reused, and the refused second X took no number, so Y becomes 103.
    ASSERT_OK(zavkl_objsig_register(&code, "Y"));
    EXPECT_EQ(code, 103);
}

}  // namespace
}  // namespace zav::test
