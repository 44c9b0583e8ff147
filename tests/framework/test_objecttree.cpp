/*
 * Checks the object tree built on a root's table: adding, finding, renaming and removing named
 * objects, the created and destroyed announcements that walk the table, and what a handler may
 * change in the table while such a walk is under way. Each ObjectTreeTest starts with a fresh root
 * and two unentered objects. Add initializes an object under its parent before entering it, the
 * order every test here follows. TestObject records each announcement it hears as a (message,
 * object) pair in system and can run an onSystem handler, so the tests compare who heard what, and
 * in what order. Further tests cover unique names, text requests, copying a HOSTINFO and moving
 * objects within the table.
 */
#include "TestObjects.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

class ObjectTreeTest : public ::testing::Test {
protected:
    // Passing no parent means the root. A fatal ASSERT inside this void helper leaves only the
    // helper, so the calling test goes on after a refused add.
    void Add(TestObject& object, HOSTINFO* parent = nullptr)
    {
        a_InitializeHostinfo(nullptr, &object, parent ? parent : &root);
        ASSERT_TRUE(a_AddHostinfo(parent ? parent : &root, &object)) << object.GetName();
    }

    TestRoot root;
    TestObject dev1{"Dev1"};
    // A name holding '*' is still one table key; tests find it by the whole string.
    TestObject fader{"Dlg*Fader1"};
};

TEST_F(ObjectTreeTest, AddFindRemove)
{
    Add(dev1);
    Add(fader);
    EXPECT_EQ(a_FindHostinfo(&root, "Dev1"), &dev1);
    EXPECT_EQ(a_FindHostinfo(&root, "Dlg*Fader1"), &fader);
    // "doc" answers with the root itself, while an empty name or a null root gives null.
    EXPECT_EQ(a_FindHostinfo(&root, "doc"), &root);
    EXPECT_EQ(a_FindHostinfo(&root, "Dev2"), nullptr);
    EXPECT_EQ(a_FindHostinfo(&root, ""), nullptr);
    EXPECT_EQ(a_FindHostinfo(nullptr, "Dev1"), nullptr);
    EXPECT_EQ(a_FindRootHostinfo(&fader), &root);

    // After removal, the count drops to the one object left.
    EXPECT_TRUE(a_RemoveHostinfo(&root, &dev1));
    EXPECT_EQ(a_FindHostinfo(&root, "Dev1"), nullptr);
    EXPECT_EQ(root.table.GetCount(), 1u);
    // The owner hears of the removal so that it can drop cached pointers.
    ASSERT_FALSE(root.system.empty());
    EXPECT_EQ(root.system.back(), std::make_pair(7u, static_cast<HOSTINFO*>(&dev1)));
}

// An object that took another object's name in place leaves from its own entry; the other stays.
TEST_F(ObjectTreeTest, AnObjectRenamedOntoAnotherNameRemovesOnlyItself)
{
    // dev1 stays entered under "Dev1" while its own name now collides with second's key.
    Add(dev1);
    TestObject second{"Dev2"};
    Add(second);
    dev1.SetName("Dev2");
    EXPECT_TRUE(a_RemoveHostinfo(&root, &dev1));
    EXPECT_EQ(a_FindHostinfo(&root, "Dev2"), &second);
    EXPECT_EQ(root.table.GetCount(), 1u);
    EXPECT_TRUE(a_RemoveHostinfo(&root, &second));
}

TEST_F(ObjectTreeTest, DuplicateAndNamelessObjectsAreRefused)
{
    // Collects the refusal trace, which must name the duplicate.
    TraceCollector trace;
    Add(dev1);
    TestObject twin("Dev1");
    TestObject nameless("");
    // A second object with a taken name, or one with an empty name, is refused, and the entered
    // Dev1 stays the one found.
    EXPECT_FALSE(a_AddHostinfo(&root, &twin));
    EXPECT_FALSE(a_AddHostinfo(&root, &nameless));
    EXPECT_EQ(a_FindHostinfo(&root, "Dev1"), &dev1);
    EXPECT_TRUE(trace.contains("Dev1"));
    // Removing the twin must not take the other object out.
    a_RemoveHostinfo(&root, &twin);
    EXPECT_EQ(a_FindHostinfo(&root, "Dev1"), &dev1);
}

TEST_F(ObjectTreeTest, MemberPartFindsTheOwningObject)
{
    Add(dev1);
    Add(fader);
    // dotted is made here but entered only below, so the first lookup goes by the member rule:
    // "Dev1.sub" falls back to its owner, Dev1.
    TestObject dotted("Dev1.sub");
    EXPECT_EQ(a_FindHostinfo(&root, "Dev1.sub"), &dev1);
    EXPECT_EQ(a_FindHostinfo(&root, "Dlg*Fader1.x.y"), &fader);
    EXPECT_EQ(a_FindHostinfo(&root, "Dev2.sub"), nullptr);
    // An object named with the dot itself is found before the member rule applies.
    Add(dotted);
    EXPECT_EQ(a_FindHostinfo(&root, "Dev1.sub"), &dotted);
}

TEST_F(ObjectTreeTest, ObjectsBelowATablelessParentGoToTheRootTable)
{
    // A TestObject has no table of its own, so fader, although its parent is the dialog, is
    // entered in the root's table, and removing it through the dialog clears that entry.
    TestObject dialog("Dlg");
    Add(dialog);
    Add(fader, &dialog);
    EXPECT_EQ(root.table.Find("Dlg*Fader1"), &fader);
    EXPECT_EQ(a_FindRootHostinfo(&fader), &root);
    EXPECT_TRUE(a_RemoveHostinfo(&dialog, &fader));
    EXPECT_EQ(root.table.Find("Dlg*Fader1"), nullptr);
}

TEST_F(ObjectTreeTest, CreatedAndDestroyedReachEveryObject)
{
    Add(dev1);
    Add(fader);
    TestObject added("New1");
    Add(added);
    // The announcement reaches every entered object, the new one included, and each records
    // exactly one pair.
    a_HostinfoCreated(&root, &added);
    for (TestObject* object : {&dev1, &fader, &added})
        EXPECT_EQ(object->system, (std::vector<std::pair<UINT, HOSTINFO*>>{{6, &added}})) << object->GetName();

    // The destroyed announcement reaches the other objects too; dev1's last record names the
    // destroyed one.
    a_HostinfoDestroyed(&root, &added);
    EXPECT_EQ(dev1.system.back(), std::make_pair(7u, static_cast<HOSTINFO*>(&added)));
}

TEST_F(ObjectTreeTest, HandlerThatRemovesAnObjectDuringTheWalk)
{
    Add(dev1);
    Add(fader);
    // dev1 is entered first, so its handler takes fader out before the walk reaches it; the test
    // expects fader never to hear the announcement.
    dev1.onSystem = [this](UINT) { a_RemoveHostinfo(&root, &fader); };
    a_HostinfoCreated(&root, &dev1);
    EXPECT_EQ(dev1.system.size(), 1u);
    EXPECT_TRUE(fader.system.empty());
}

// A handler that enters and announces a new object while it is told of another: the outer
// announcement still reaches the objects after it, and the late object hears only of itself.
TEST_F(ObjectTreeTest, AnnouncementInsideAnAnnouncement)
{
    Add(dev1);
    Add(fader);
    TestObject late("Late");
    // The nested announcement reaches dev1 again; the parent check makes that second run return
    // without entering late twice.
    dev1.onSystem = [&](UINT) {
        if (late.m_pParent)
            return;
        Add(late);
        a_HostinfoCreated(&root, &late);
    };
    a_HostinfoCreated(&root, &dev1);
    using Told = std::vector<std::pair<UINT, HOSTINFO*>>;
    // The nested walk runs to its end inside dev1's handler. So dev1 hears itself then late, fader
    // hears late before the outer dev1, and late, entered mid-walk, is not reached by the outer
    // walk.
    EXPECT_EQ(dev1.system, (Told{{6, &dev1}, {6, &late}}));
    EXPECT_EQ(fader.system, (Told{{6, &late}, {6, &dev1}}));
    EXPECT_EQ(late.system, (Told{{6, &late}}));
}

// What a handler does to the table while an announcement walks it: remove (and delete) another
// object or itself, remove enough objects that the table rebuilds its list, rename or move an
// object. Every object still entered when its turn comes is told exactly once; the others are
// not told at all.
TEST(ObjectTreeWalk, HandlersThatChangeTheTableDuringAnAnnouncement)
{
    // Twelve objects, Object0 to Object11, are entered in order for each case.
    constexpr int COUNT = 12;
    struct Case {
        const char* what;
        int actor;  // the object whose handler acts
        std::function<void(TestRoot&, std::vector<std::unique_ptr<TestObject>>&, int)> act;
        std::vector<int> gone;  // objects deleted by the handler
    };
    // Takes the object out of the table, then deletes it, so a later visit would touch freed
    // memory and the null slot marks it as gone.
    auto remove = [](TestRoot& root, std::vector<std::unique_ptr<TestObject>>& objects, int i) {
        a_RemoveHostinfo(&root, objects[size_t(i)].get());
        objects[size_t(i)].reset();
    };
    const Case cases[] = {
        {"deletes a later object", 2, [&](auto& root, auto& objects, int) { remove(root, objects, 7); }, {7}},
        {"deletes an earlier object", 7, [&](auto& root, auto& objects, int) { remove(root, objects, 2); }, {2}},
        {"deletes itself", 4, [&](auto& root, auto& objects, int self) { remove(root, objects, self); }, {4}},
        {"deletes most objects, the list is rebuilt", 3,
         [&](auto& root, auto& objects, int) {
             // Leaves only objects 3, 4, 7 and 11 entered, enough removals for the table to
             // rebuild its list, per the case's name.
             for (int i : {0, 1, 2, 5, 6, 8, 9, 10})
                 remove(root, objects, i);
         },
         {0, 1, 2, 5, 6, 8, 9, 10}},
        {"renames a later object", 1,
         [](auto& root, auto& objects, int) {
             // Object 9 leaves and re-enters under a new name; it must still hear the announcement
             // exactly once.
             TestObject& renamed = *objects[9];
             a_RemoveHostinfo(&root, &renamed);
             renamed.SetName("Renamed9");
             a_AddHostinfo(&root, &renamed);
         },
         {}},
        {"moves objects to the head and the tail", 5,
         [](auto& root, auto& objects, int) {
             a_MoveHostinfoToHead(&root, objects[10].get());
             a_MoveHostinfoToTail(&root, objects[0].get());
         },
         {}},
    };
    for (const Case& c : cases) {
        TestRoot root;
        std::vector<std::unique_ptr<TestObject>> objects;
        for (int i = 0; i < COUNT; ++i) {
            objects.push_back(std::make_unique<TestObject>(("Object" + std::to_string(i)).c_str()));
            a_InitializeHostinfo(nullptr, objects.back().get(), &root);
            ASSERT_TRUE(a_AddHostinfo(&root, objects.back().get()));
        }
        bool acted = false;
        // std::exchange flips acted on the first run, so the change is made once even if the
        // handler is reached again.
        objects[size_t(c.actor)]->onSystem = [&, actor = c.actor](UINT) {
            if (!std::exchange(acted, true))
                c.act(root, objects, actor);
        };
        // One announcement walks all twelve objects while the actor's handler changes the table.
        a_HostinfoCreated(&root, objects[0].get());
        EXPECT_TRUE(acted) << c.what;
        for (int i = 0; i < COUNT; ++i) {
            // Deleted objects must be exactly the case's list; every survivor must have heard
            // exactly one announcement.
            const bool gone = std::count(c.gone.begin(), c.gone.end(), i) != 0;
            EXPECT_EQ(objects[size_t(i)] == nullptr, gone) << c.what << ": object " << i;
            if (objects[size_t(i)]) {
                EXPECT_EQ(objects[size_t(i)]->system.size(), 1u) << c.what << ": object " << i;
            }
        }
    }
}

TEST_F(ObjectTreeTest, UniqueNames)
{
    TestObject a("Fader1"), b("Fader2"), c("Lamp"), d("Lamp_2");
    for (TestObject* object : {&a, &b, &c, &d})
        Add(*object);
    // A free name comes back unchanged. A taken one gets the next number not in use: Fader1 and
    // Fader2 both give Fader3, since Fader2 is taken, and Lamp gives Lamp_3 because Lamp_2 exists.
    EXPECT_EQ(a_MakeUniqueName(&root, "Free"), "Free");
    EXPECT_EQ(a_MakeUniqueName(&root, "Fader1"), "Fader3");
    EXPECT_EQ(a_MakeUniqueName(&root, "Fader2"), "Fader3");
    EXPECT_EQ(a_MakeUniqueName(&root, "Lamp"), "Lamp_3");
    std::string longName(200, 'n');
    // A 200-character name is cut so that the result fits the name buffer.
    EXPECT_LT(a_MakeUniqueName(&root, longName.c_str()).size(), HOSTINFO_NAME_SIZE);
}

TEST_F(ObjectTreeTest, TextRequestsToAnObjectWithoutWindow)
{
    Add(dev1);
    // dev1 has no window, so the text requests reach the object itself and land in its values map.
    EXPECT_NE(a_SetObjectText(&dev1, "gain", "-10"), 0);
    EXPECT_EQ(dev1.values["gain"], "-10");
    std::string value;
    EXPECT_NE(a_GetObjectText(&dev1, "gain", value), 0);
    EXPECT_EQ(value, "-10");
    EXPECT_EQ(a_SetObjectText(&dev1, "unknown", "1"), 0);
    // A failed read clears the output: value held "-10" before and must be empty after.
    EXPECT_EQ(a_GetObjectText(&dev1, "unknown", value), 0);
    EXPECT_EQ(value, "");
}

// Copying into a plain HOSTINFO slices the object, so its virtual calls are HOSTINFO's own; the
// fields are still all copied.
TEST(Hostinfo, CopyKeepsOwnSlotsAndCopiesEveryField)
{
    TestRoot source;
    source.SetName("Source");
    source.m_strings = {"gain", "mute"};
    source.m_connections = {"Dev1"};
    source.m_bModified = 1;
    source.m_bAutoOnline = 1;
    source.m_dwLayers = 0x5;
    source.m_rcPosition = {1, 2, 3, 4};
    source.m_background.words[7] = 9;

    HOSTINFO copy(source);
    HOSTINFO assigned;
    assigned = source;
    for (HOSTINFO* h : {&copy, &assigned}) {
        EXPECT_STREQ(h->GetName(), "Source");
        EXPECT_EQ(h->m_strings, source.m_strings);
        EXPECT_EQ(h->m_connections, source.m_connections);
        // A source value of 1 is expected to come out as -1 in the copy.
        EXPECT_EQ(h->m_bModified, -1);
        EXPECT_EQ(h->m_bAutoOnline, -1);
        EXPECT_EQ(h->m_bFlag1, 0);
        EXPECT_EQ(h->m_dwLayers, 0x5u);
        EXPECT_EQ(h->m_rcPosition.bottom, 4);
        EXPECT_EQ(h->m_background.words[7], 9u);
        EXPECT_FALSE(h->HasHostinfoTable());  // its own slots, not the source's
    }
    // The string lists are copied, not shared: the copy keeps two entries after the source grows.
    source.m_strings.push_back("more");
    EXPECT_EQ(copy.m_strings.size(), 2u);
}

TEST(Hostinfo, DefaultsAndBoundedName)
{
    HOSTINFO object;
    EXPECT_EQ(object.m_bModified, 0);
    EXPECT_EQ(object.GetName()[0], '\0');
    EXPECT_EQ(object.OnMessage(0, 0), 0);

    TraceCollector trace;
    std::string longName(300, 'x');
    // A 300-character name is cut to one less than HOSTINFO_NAME_SIZE, leaving room for the
    // terminator, and the cut is traced under "SetName".
    object.SetName(longName.c_str());
    EXPECT_EQ(strlen(object.GetName()), HOSTINFO_NAME_SIZE - 1);
    EXPECT_TRUE(trace.contains("SetName"));

    // Slot 29 of a class that overrides other slots still reaches the default.
    TestObject derived("Dev9");
    std::string name;
    // The default reply gives the object's own name and returns 1.
    EXPECT_EQ(static_cast<HOSTINFO&>(derived).OnGetUserfriendlyName(name), 1);
    EXPECT_EQ(name, "Dev9");
}

// Moving an object to the front or the end of its table changes the order of the list (and of
// the value list, which follows it); a stranger or a null object is refused.
TEST_F(ObjectTreeTest, ObjectsMoveToTheHeadOrTailOfTheirTable)
{
    TestObject dev2{"Dev2"};
    TestObject stranger{"Stranger"};
    Add(dev1);
    Add(fader);
    Add(dev2);
    // Walks the entries through next and checks that the value list holds the same order, so the
    // links and the list are kept in step.
    auto order = [this] {
        std::vector<HOSTINFO*> objects;
        for (auto* e = root.table.GetFirst(); e; e = e->next)
            objects.push_back(e->value);
        EXPECT_EQ(objects, root.table.GetValueList());
        return objects;
    };
    // Tail move: fader, dev2, dev1. Head move of dev2: dev2, fader, dev1.
    EXPECT_TRUE(a_MoveHostinfoToTail(&root, &dev1));
    EXPECT_EQ(order(), (std::vector<HOSTINFO*>{&fader, &dev2, &dev1}));
    EXPECT_TRUE(a_MoveHostinfoToHead(&root, &dev2));
    EXPECT_EQ(order(), (std::vector<HOSTINFO*>{&dev2, &fader, &dev1}));
    // Checks the back links too: the entry before the last one is fader.
    EXPECT_EQ(root.table.GetLast()->previous->value, &fader);
    // Moving the object already at the head leaves the order as it is.
    EXPECT_TRUE(a_MoveHostinfoToHead(&root, &dev2));
    EXPECT_EQ(order(), (std::vector<HOSTINFO*>{&dev2, &fader, &dev1}));
    EXPECT_FALSE(a_MoveHostinfoToTail(&root, &stranger));
    EXPECT_FALSE(a_MoveHostinfoToTail(&root, nullptr));
    // After the moves, hash lookup still finds the moved object.
    EXPECT_EQ(a_FindHostinfo(&root, "Dev1"), &dev1);
}
