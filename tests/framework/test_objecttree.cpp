#include "TestObjects.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

class ObjectTreeTest : public ::testing::Test {
protected:
    void Add(TestObject& object, HOSTINFO* parent = nullptr)
    {
        a_InitializeHostinfo(nullptr, &object, parent ? parent : &root);
        ASSERT_TRUE(a_AddHostinfo(parent ? parent : &root, &object)) << object.GetName();
    }

    TestRoot root;
    TestObject dev1{"Dev1"};
    TestObject fader{"Dlg*Fader1"};
};

TEST_F(ObjectTreeTest, AddFindRemove)
{
    Add(dev1);
    Add(fader);
    EXPECT_EQ(a_FindHostinfo(&root, "Dev1"), &dev1);
    EXPECT_EQ(a_FindHostinfo(&root, "Dlg*Fader1"), &fader);
    EXPECT_EQ(a_FindHostinfo(&root, "doc"), &root);
    EXPECT_EQ(a_FindHostinfo(&root, "Dev2"), nullptr);
    EXPECT_EQ(a_FindHostinfo(&root, ""), nullptr);
    EXPECT_EQ(a_FindHostinfo(nullptr, "Dev1"), nullptr);
    EXPECT_EQ(a_FindRootHostinfo(&fader), &root);

    EXPECT_TRUE(a_RemoveHostinfo(&root, &dev1));
    EXPECT_EQ(a_FindHostinfo(&root, "Dev1"), nullptr);
    EXPECT_EQ(root.table.GetCount(), 1u);
    // The owner hears of the removal so that it can drop cached pointers.
    ASSERT_FALSE(root.system.empty());
    EXPECT_EQ(root.system.back(), std::make_pair(7u, static_cast<HOSTINFO*>(&dev1)));
}

TEST_F(ObjectTreeTest, DuplicateAndNamelessObjectsAreRefused)
{
    TraceCollector trace;
    Add(dev1);
    TestObject twin("Dev1");
    TestObject nameless("");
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
    a_HostinfoCreated(&root, &added);
    for (TestObject* object : {&dev1, &fader, &added})
        EXPECT_EQ(object->system, (std::vector<std::pair<UINT, HOSTINFO*>>{{6, &added}})) << object->GetName();

    a_HostinfoDestroyed(&root, &added);
    EXPECT_EQ(dev1.system.back(), std::make_pair(7u, static_cast<HOSTINFO*>(&added)));
}

TEST_F(ObjectTreeTest, HandlerThatRemovesAnObjectDuringTheWalk)
{
    Add(dev1);
    Add(fader);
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
    dev1.onSystem = [&](UINT) {
        if (late.m_pParent)
            return;
        Add(late);
        a_HostinfoCreated(&root, &late);
    };
    a_HostinfoCreated(&root, &dev1);
    using Told = std::vector<std::pair<UINT, HOSTINFO*>>;
    EXPECT_EQ(dev1.system, (Told{{6, &dev1}, {6, &late}}));
    EXPECT_EQ(fader.system, (Told{{6, &late}, {6, &dev1}}));
    EXPECT_EQ(late.system, (Told{{6, &late}}));
}

TEST_F(ObjectTreeTest, UniqueNames)
{
    TestObject a("Fader1"), b("Fader2"), c("Lamp"), d("Lamp_2");
    for (TestObject* object : {&a, &b, &c, &d})
        Add(*object);
    EXPECT_EQ(a_MakeUniqueName(&root, "Free"), "Free");
    EXPECT_EQ(a_MakeUniqueName(&root, "Fader1"), "Fader3");
    EXPECT_EQ(a_MakeUniqueName(&root, "Fader2"), "Fader3");
    EXPECT_EQ(a_MakeUniqueName(&root, "Lamp"), "Lamp_3");
    std::string longName(200, 'n');
    EXPECT_LT(a_MakeUniqueName(&root, longName.c_str()).size(), HOSTINFO_NAME_SIZE);
}

TEST_F(ObjectTreeTest, TextRequestsToAnObjectWithoutWindow)
{
    Add(dev1);
    EXPECT_NE(a_SetObjectText(&dev1, "gain", "-10"), 0);
    EXPECT_EQ(dev1.values["gain"], "-10");
    std::string value;
    EXPECT_NE(a_GetObjectText(&dev1, "gain", value), 0);
    EXPECT_EQ(value, "-10");
    EXPECT_EQ(a_SetObjectText(&dev1, "unknown", "1"), 0);
    EXPECT_EQ(a_GetObjectText(&dev1, "unknown", value), 0);
    EXPECT_EQ(value, "");
}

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
        EXPECT_EQ(h->m_bModified, -1);
        EXPECT_EQ(h->m_bAutoOnline, -1);
        EXPECT_EQ(h->m_bFlag1, 0);
        EXPECT_EQ(h->m_dwLayers, 0x5u);
        EXPECT_EQ(h->m_rcPosition.bottom, 4);
        EXPECT_EQ(h->m_background.words[7], 9u);
        EXPECT_FALSE(h->HasHostinfoTable());  // its own slots, not the source's
    }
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
    object.SetName(longName.c_str());
    EXPECT_EQ(strlen(object.GetName()), HOSTINFO_NAME_SIZE - 1);
    EXPECT_TRUE(trace.contains("SetName"));

    // Slot 29 of a class that overrides other slots still reaches the default.
    TestObject derived("Dev9");
    std::string name;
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
    auto order = [this] {
        std::vector<HOSTINFO*> objects;
        for (auto* e = root.table.GetFirst(); e; e = e->next)
            objects.push_back(e->value);
        EXPECT_EQ(objects, root.table.GetValueList());
        return objects;
    };
    EXPECT_TRUE(a_MoveHostinfoToTail(&root, &dev1));
    EXPECT_EQ(order(), (std::vector<HOSTINFO*>{&fader, &dev2, &dev1}));
    EXPECT_TRUE(a_MoveHostinfoToHead(&root, &dev2));
    EXPECT_EQ(order(), (std::vector<HOSTINFO*>{&dev2, &fader, &dev1}));
    EXPECT_EQ(root.table.GetLast()->previous->value, &fader);
    EXPECT_TRUE(a_MoveHostinfoToHead(&root, &dev2));
    EXPECT_EQ(order(), (std::vector<HOSTINFO*>{&dev2, &fader, &dev1}));
    EXPECT_FALSE(a_MoveHostinfoToTail(&root, &stranger));
    EXPECT_FALSE(a_MoveHostinfoToTail(&root, nullptr));
    EXPECT_EQ(a_FindHostinfo(&root, "Dev1"), &dev1);
}
