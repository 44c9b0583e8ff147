/*
 * Checks request lists: a control's keyword names and its connections become (object name,
 * keyword) entries, and a_SendRequest looks each object name up in the root's table at send time,
 * so the list stays correct when objects are removed, replaced or added back. SetUp initialises
 * the three objects under one TestRoot and adds each one to its table. Connection and function
 * text is parsed into string lists, and each change rebuilds the request list. a_IsConnected
 * decides whether a connection names a whole object or one of its keywords.
 */
#include "TestObjects.h"

#include <gtest/gtest.h>

// Compares only the object name and the keyword, which is all EXPECT_EQ on the lists needs.
static bool operator==(const REQUESTENTRY& a, const REQUESTENTRY& b)
{
    return a.object == b.object && a.keyword == b.keyword;
}

class RequestListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each object is initialised under the root before it is added. ASSERT stops SetUp if
        // adding fails.
        for (TestObject* object : {&control, &fader1, &fader2}) {
            a_InitializeHostinfo(nullptr, object, &root);
            ASSERT_TRUE(a_AddHostinfo(&root, object));
        }
    }

    TestRoot root;
    TestObject control{"Button1"};
    TestObject fader1{"Fader1"};
    TestObject fader2{"Fader2"};
};

TEST_F(RequestListTest, BuildFromNamesAndConnections)
{
    CRequestList list;
    // A connection without a dot takes every name: "Fader1" gives gain and text. With dots, the
    // part after the last dot is the keyword: "Fader2.level" gives only level, and "Dev1.sub.gain"
    // gives object "Dev1.sub" with keyword "gain". The count is 2 + 1 + 1 = 4.
    int count = a_BuildRequestList(&control, {"gain", "text"}, {"Fader1", "Fader2.level", "Dev1.sub.gain"}, list);
    CRequestList expected{{"Fader1", "gain"}, {"Fader1", "text"}, {"Fader2", "level"}, {"Dev1.sub", "gain"}};
    EXPECT_EQ(count, 4);
    EXPECT_EQ(list, expected);
}

TEST_F(RequestListTest, SetReachesObjectsWithoutWindowAndSkipsDeletedOnes)
{
    CRequestList list;
    // "Gone" is not in the table. Its entry is skipped at send time, so only the two faders count.
    a_BuildRequestList(&control, {"gain"}, {"Fader1", "Fader2", "Gone"}, list);
    char value[] = "-10";
    long delivered = -1;
    EXPECT_NE(a_SendRequest(&control, list, REQ_SET, TYPE_TEXT, value, &delivered), 0);
    EXPECT_EQ(delivered, 2);
    EXPECT_EQ(fader1.values["gain"], "-10");
    EXPECT_EQ(fader2.values["gain"], "-10");

    // Fader2 is deleted after the list was built: it is looked up anew and skipped.
    a_RemoveHostinfo(&root, &fader2);
    char next[] = "5";
    EXPECT_NE(a_SendRequest(&control, list, REQ_SET, TYPE_TEXT, next, &delivered), 0);
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(fader1.values["gain"], "5");
    EXPECT_EQ(fader2.values["gain"], "-10");
}

// A list keeps where it delivered last; whatever enters or leaves the table in between, the next
// request reaches the object that holds the name then.
TEST_F(RequestListTest, RequestsReachTheObjectThatHoldsTheNameNow)
{
    TestObject newcomer{"Fader2"};
    const struct {
        const char* what;
        std::function<void()> change;
        TestObject* reached;  // null: nobody
    } cases[] = {
        {"unchanged", [] {}, &fader2},
        {"another object under the name",
         [&] {
             a_RemoveHostinfo(&root, &fader2);
             a_InitializeHostinfo(nullptr, &newcomer, &root);
             ASSERT_TRUE(a_AddHostinfo(&root, &newcomer));
         },
         &newcomer},
        {"the name gone", [&] { a_RemoveHostinfo(&root, &newcomer); }, nullptr},
        {"the name back", [&] { ASSERT_TRUE(a_AddHostinfo(&root, &fader2)); }, &fader2},
        {"table emptied", [&] { root.table.RemoveAll(false); }, nullptr},
    };
    CRequestList list;
    a_BuildRequestList(&control, {"gain"}, {"Fader2"}, list);
    int sent = 0;
    for (const auto& c : cases) {
        c.change();
        // Each send carries a fresh value ("1", "2", and so on), so a value left by an earlier
        // case can't match.
        const std::string value = std::to_string(++sent);
        // a_SendRequest takes a writable char buffer, so the text is copied into one along with
        // its terminator.
        std::vector<char> text(value.begin(), value.end());
        text.push_back('\0');
        long delivered = -1;
        a_SendRequest(&control, list, REQ_SET, TYPE_TEXT, text.data(), &delivered);
        EXPECT_EQ(delivered, c.reached ? 1 : 0) << c.what;
        if (c.reached) {
            EXPECT_EQ(c.reached->values["gain"], value) << c.what;
        }
    }
}

TEST_F(RequestListTest, NothingDeliveredAnswersZero)
{
    CRequestList list;
    // Fader1 has no such keyword, so nothing is delivered and the answer is 0.
    a_BuildRequestList(&control, {"nosuchkeyword"}, {"Fader1"}, list);
    char value[] = "1";
    long delivered = -1;
    EXPECT_EQ(a_SendRequest(&control, list, REQ_SET, TYPE_TEXT, value, &delivered), 0);
    EXPECT_EQ(delivered, 0);
    // An operation other than REQ_GET or REQ_SET also answers 0, and a null delivered pointer is
    // accepted.
    EXPECT_EQ(a_SendRequest(&control, list, 7, TYPE_TEXT, value, nullptr), 0);
}

TEST_F(RequestListTest, GetFillsTheCallersBuffer)
{
    fader1.values["level"] = "42";
    CRequestList list;
    a_BuildRequestList(&control, {}, {"Fader1.level"}, list);
    // A get writes into the caller's buffer, which is given REQUEST_TEXT_SIZE bytes.
    std::vector<char> buffer(REQUEST_TEXT_SIZE, '\0');
    EXPECT_NE(a_SendRequest(&control, list, REQ_GET, TYPE_TEXT, buffer.data(), nullptr), 0);
    EXPECT_STREQ(buffer.data(), "42");
}

TEST_F(RequestListTest, ConnectionAndFunctionChangesRebuild)
{
    CStringList names{"gain"};
    CStringList connections;
    CRequestList requests;
    // Spaces are trimmed and empty items are dropped, so " Fader1 , ,Fader2" gives two
    // connections. With one name, that makes 2 requests.
    a_ConnectionChanged(" Fader1 , ,Fader2", &control, names, connections, requests);
    EXPECT_EQ(connections, (CStringList{"Fader1", "Fader2"}));
    EXPECT_EQ(requests.size(), 2u);

    // Two names times two connections gives 4 requests.
    a_FunctionChanged("gain,level", &control, names, connections, requests);
    EXPECT_EQ(names, (CStringList{"gain", "level"}));
    EXPECT_EQ(requests.size(), 4u);
    EXPECT_EQ(a_BuildString(names), "gain,level");

    // Empty connection text leaves no requests, even though names are still set.
    a_ConnectionChanged("", &control, names, connections, requests);
    EXPECT_TRUE(requests.empty());
    a_EmptyStringList(names);
    a_EmptyRequestList(requests);
    EXPECT_TRUE(names.empty());
}

TEST_F(RequestListTest, IsConnectedNamesTheWholeObjectOrOneOfItsKeywords)
{
    // "Fader" names neither fader, because only a whole object name matches. The control is never
    // connected to itself, and a null object is never connected.
    control.m_connections = {"Fader1", "Fader2.level", "Fader"};
    const struct {
        HOSTINFO* other;
        const char* keyword;
        BOOL connected;
    } cases[] = {
        {&fader1, nullptr, TRUE},   {&fader1, "gain", TRUE},      {&fader2, nullptr, TRUE},
        {&fader2, "level", TRUE},   {&fader2, "gain", FALSE},     {&control, nullptr, FALSE},
        {nullptr, nullptr, FALSE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(a_IsConnected(&control, c.other, c.keyword), c.connected)
            << (c.other ? c.other->GetName() : "null") << " " << (c.keyword ? c.keyword : "-");
    // None of these match: a name that merely starts with "Fader1", a dot followed by an empty
    // keyword, and an empty object name.
    control.m_connections = {"Fader1x", "Fader1.", ".gain"};
    EXPECT_FALSE(a_IsConnected(&control, &fader1, "gain"));
}
