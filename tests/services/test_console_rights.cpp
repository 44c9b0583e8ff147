// The rights of a console session with a user: a project with the administrator and one user,
// three layers and objects on them, beside objects on no layer and on a layer the project lacks.
// Every case looks at the effect of its lines (the value an object keeps, the sets that reached
// the root), not at the reply.
#include "ConsoleSetWalk.h"
#include "DocumentKeywords.h"
#include "TelnetCommand.h"
#include "TelnetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// A root that finds the document's keywords as the document does and records each set instead
// of acting on it; gets read an empty text.
class RecordingRoot : public CDocumentHost {
public:
    long OnMessage(UINT code, long param) override
    {
        REQUESTITEM* request = a_RequestOf(param);
        if (!request || request->dwOperation == REQ_FIND)
            return CDocumentHost::OnMessage(code, param);
        if (request->dwIndex == 0 || request->dwIndex >= uint32_t(DOCUMENT_KEYWORD_ROWS) || !request->pValue)
            return 0;
        char* text = static_cast<char*>(request->pValue);
        if (request->dwOperation == REQ_SET)
            sets.push_back(std::string(g_documentKeywords[request->dwIndex].keyword) + "=" + text);
        else
            text[0] = '\0';
        return 1;
    }

    std::vector<std::string> sets;
};

// An object that knows every keyword it is asked about and keeps what is set.
class AnyKeywordObject : public HOSTINFO {
public:
    long OnMessage(UINT, long param) override
    {
        REQUESTITEM* request = a_RequestOf(param);
        if (!request || request->dwType != TYPE_TEXT || !request->pValue)
            return 0;
        char* text = static_cast<char*>(request->pValue);
        switch (request->dwOperation) {
        case REQ_FIND:
            request->dwIndex = Row(text);
            return 1;
        case REQ_GET:
            snprintf(text, REQUEST_TEXT_SIZE, "%s", values[m_rows.at(request->dwIndex)].c_str());
            return 1;
        case REQ_SET:
            values[m_rows.at(request->dwIndex)] = text;
            return 1;
        default:
            return 0;
        }
    }

    std::map<std::string, std::string> values;

private:
    uint32_t Row(const std::string& keyword)
    {
        auto it = std::find(m_rows.begin(), m_rows.end(), keyword);
        if (it != m_rows.end())
            return uint32_t(it - m_rows.begin());
        m_rows.push_back(keyword);
        return uint32_t(m_rows.size() - 1);
    }

    std::vector<std::string> m_rows{""};
};

using ObjectWindow = telnettest::ObjectWindowOf<AnyKeywordObject>;

using consolewalk::ThreeLayers;

constexpr uint32_t LAYER(int number) { return uint32_t(1) << number; }

enum class Session { User, Administrator, NoLogin };

const char* Name(Session session)
{
    switch (session) {
    case Session::User:
        return "user";
    case Session::Administrator:
        return "administrator";
    default:
        return "no login";
    }
}

TelnetSessionState SessionOf(Session session)
{
    TelnetSessionState state;
    if (session == Session::User)
        state.user = ConsoleUser{"anna", LAYER(0) | LAYER(5), false};
    else if (session == Session::Administrator)
        state.user = ConsoleUser{"admin", 0, true};
    return state;
}

constexpr Session ALL_SESSIONS[] = {Session::User, Session::Administrator, Session::NoLogin};

class ConsoleRightsTest : public ::testing::Test {
protected:
    ConsoleRightsTest()
    {
        Add("Lamp", LAYER(0));
        Add("LampSwitch", 0, "Lamp");
        Add("Heater", LAYER(1));
        Add("HeaterValve", LAYER(0), "Heater");  // its own set does not count: its ancestor's does
        Add("Panel", 0);
        Add("Attic", LAYER(5));  // a layer the project does not have
    }
    ~ConsoleRightsTest() override
    {
        while (!m_objects.empty())
            m_objects.pop_back();
    }

    AnyKeywordObject& Object(const std::string& name) { return Window(name)->object; }

    std::string Run(Session session, std::initializer_list<std::string> lines)
    {
        TelnetSessionState state = SessionOf(session);
        return Run(state, lines);
    }

    std::string Run(TelnetSessionState& state, std::initializer_list<std::string> lines)
    {
        std::string replies;
        for (const std::string& line : lines)
            replies += TelnetCommand(&m_root, line, state, &m_project);
        return replies;
    }

    RecordingRoot m_root;
    ThreeLayers m_project;

private:
    void Add(const char* name, uint32_t layers, const std::string& parent = {})
    {
        ObjectWindow* above = parent.empty() ? nullptr : Window(parent);
        QWidget* parentWindow = above ? static_cast<QWidget*>(above) : &m_window;
        m_objects.push_back(
            std::make_unique<ObjectWindow>(&m_root, parentWindow, name, above ? &above->object : nullptr));
        m_objects.back()->object.m_dwLayers = layers;
    }
    ObjectWindow* Window(const std::string& name)
    {
        for (auto& window : m_objects)
            if (name == window->object.GetName())
                return window.get();
        return nullptr;
    }

    CRootWindow m_window{&m_root, RootWindowProc(m_root)};
    std::vector<std::unique_ptr<ObjectWindow>> m_objects;
    TraceCollector m_trace;
};

// Each kept keyword through each way a line sets it: with a path, as a keyword of the current
// object, and as a bare value of the current keyword. Reading them stays open.
TEST_F(ConsoleRightsTest, KeptKeywordsAreSetOnlyByTheAdministrator)
{
    for (Session session : ALL_SESSIONS) {
        for (const std::string& k : consolewalk::KEPT) {
            AnyKeywordObject& lamp = Object("Lamp");
            lamp.values[k] = "old";
            const bool sets = session != Session::User;
            const std::string context = std::string(Name(session)) + " " + k;

            Run(session, {"Lamp*" + k + "=path"});
            EXPECT_EQ(lamp.values[k], sets ? "path" : "old") << context << " with a path";
            lamp.values[k] = "old";
            Run(session, {"Lamp*gain=", k + "=keyword"});
            EXPECT_EQ(lamp.values[k], sets ? "keyword" : "old") << context << " as a keyword line";
            lamp.values[k] = "old";
            Run(session, {"Lamp*" + k + "=", "bare"});
            EXPECT_EQ(lamp.values[k], sets ? "bare" : "old") << context << " as a bare value";

            lamp.values[k] = "old";
            TelnetSessionState state = SessionOf(session);
            Run(state, {"Lamp*" + k + "="});
            EXPECT_EQ(state.value, "old") << context << " read";
        }
    }
}

TEST_F(ConsoleRightsTest, KeptKeywordsAreKeptWhateverTheirCase)
{
    AnyKeywordObject& lamp = Object("Lamp");
    Run(Session::User, {"Lamp*COMMAND=x", "Lamp*firmwareupdate=x", "Lamp*Layer=x", "Lamp*gain=1"});
    EXPECT_EQ(lamp.values, (std::map<std::string, std::string>{{"gain", "1"}}));
}

// Every keyword of the root's table set as a user and as the administrator: a user's sets reach
// the root only for "online" and for "changelayer" to a layer of his that the project has.
TEST_F(ConsoleRightsTest, RootSetsOfAUserAreOnlyThoseTheListGivesHim)
{
    const std::vector<std::string> userSets = {"changelayer=1", "online=1"};
    for (Session session : ALL_SESSIONS) {
        for (int row = 1; row < DOCUMENT_KEYWORD_ROWS; ++row) {
            const std::string set = std::string(g_documentKeywords[row].keyword) + "=1";
            m_root.sets.clear();
            Run(session, {"doc*" + set});
            const bool reaches = session != Session::User ||
                                 std::find(userSets.begin(), userSets.end(), set) != userSets.end();
            EXPECT_EQ(m_root.sets, reaches ? std::vector<std::string>{set} : std::vector<std::string>{})
                << Name(session) << ": doc*" << set;
        }
    }
}

// Every row of the root's table, its capitals and keywords it lacks, through every line form.
TEST_F(ConsoleRightsTest, RootRowsOfAUserAreOnlyThoseTheListGivesHimInEveryForm)
{
    std::vector<std::string> rows;
    for (int row = 0; row < DOCUMENT_KEYWORD_ROWS; ++row)
        rows.push_back(g_documentKeywords[row].keyword);
    const auto shown = [&] { return std::to_string(m_root.sets.size()); };
    const auto changes = consolewalk::Changes(&m_root, m_project, consolewalk::USER, "doc", rows, {"1", "2"}, shown);
    EXPECT_EQ(consolewalk::Forbidden(changes, rows, true), std::vector<std::string>{});
    EXPECT_NE(changes, std::vector<std::string>{});
}

TEST_F(ConsoleRightsTest, ChangeLayerGoesOnlyToTheUsersOwnLayers)
{
    struct Case {
        Session session;
        std::vector<std::string> lines;
        std::vector<std::string> sets;
    };
    const Case cases[] = {
        {Session::User, {"doc*changelayer=1"}, {"changelayer=1"}},
        {Session::User, {"doc*changelayer=2"}, {}},                   // another user's layer
        {Session::User, {"doc*changelayer=6"}, {}},                   // his, but the project has no layer 6
        {Session::User, {"doc*changelayer=01", "doc*changelayer=+1", "doc*changelayer=1x"}, {}},
        {Session::User, {"doc*changelayer=", "2", "1"}, {"changelayer=1"}},
        {Session::User, {"doc*online=", "0"}, {"online=0"}},
        {Session::User, {"doc*save=", "1", "changecurrentuser=admin"}, {}},
        {Session::Administrator, {"doc*changelayer=2", "doc*changelayer=6"}, {"changelayer=2", "changelayer=6"}},
    };
    for (const Case& c : cases) {
        m_root.sets.clear();
        TelnetSessionState state = SessionOf(c.session);
        for (const std::string& line : c.lines)
            TelnetCommand(&m_root, line, state, &m_project);
        EXPECT_EQ(m_root.sets, c.sets) << Name(c.session) << ": " << c.lines.front();
    }
}

// Objects off the user's layers, on no layer, on a layer the project lacks or below such an
// object leave the session as an unknown object does, and are not reached as the current object.
TEST_F(ConsoleRightsTest, ObjectsOutsideTheUsersLayersActAsUnknown)
{
    TelnetSessionState unknown = SessionOf(Session::User);
    Run(unknown, {"Lamp*gain=1", "Nobody*gain=5"});
    for (const char* name : {"Heater", "HeaterValve", "Panel", "Attic"}) {
        TelnetSessionState state = SessionOf(Session::User);
        Run(state, {"Lamp*gain=1", std::string(name) + "*gain=5"});
        EXPECT_EQ(state.object, unknown.object) << name;
        EXPECT_EQ(state.keyword, unknown.keyword) << name;
        EXPECT_EQ(state.value, unknown.value) << name;

        state.object = name;  // selected before: as the current object it is not reached either
        state.keyword = "gain";
        Run(state, {"7", "gain=8", "text=9"});
        EXPECT_EQ(Object(name).values, (std::map<std::string, std::string>{})) << name;
    }
    for (const char* name : {"Lamp", "LampSwitch"}) {
        Run(Session::User, {std::string(name) + "*gain=5"});
        EXPECT_EQ(Object(name).values["gain"], "5") << name;
    }
}

TEST_F(ConsoleRightsTest, AdministratorAndNoLoginReachEveryObject)
{
    for (Session session : {Session::Administrator, Session::NoLogin}) {
        for (const char* name : {"Lamp", "LampSwitch", "Heater", "HeaterValve", "Panel", "Attic"}) {
            Object(name).values.clear();
            Run(session, {std::string(name) + "*gain=5"});
            EXPECT_EQ(Object(name).values["gain"], "5") << Name(session) << " " << name;
        }
    }
}

TEST_F(ConsoleRightsTest, DirListsWhatTheSessionReaches)
{
    EXPECT_EQ(Run(Session::User, {"dir"}), "Lamp\r\n\r\n");
    EXPECT_EQ(Run(Session::Administrator, {"dir"}), "Lamp,Heater,Panel,Attic\r\n\r\n");
    EXPECT_EQ(Run(Session::NoLogin, {"dir"}), "Lamp,Heater,Panel,Attic\r\n\r\n");
}

// Without a project to ask, a user's session reaches no object: the check fails closed.
TEST_F(ConsoleRightsTest, UserWithoutAProjectReachesNoObject)
{
    TelnetSessionState state = SessionOf(Session::User);
    TelnetCommand(&m_root, "Lamp*gain=5", state);
    EXPECT_EQ(Object("Lamp").values, (std::map<std::string, std::string>{}));
}

// A user's own entry in the event log would stand beside the system's: the administrator's alone.
TEST_F(ConsoleRightsTest, LogEventIsTheAdministrators)
{
    for (Session session : ALL_SESSIONS) {
        m_root.sets.clear();
        Run(session, {"doc*logevent=3,Door forced", "doc*logevent=", "2,Door closed"});
        const std::vector<std::string> expected =
            session == Session::User ? std::vector<std::string>{}
                                     : std::vector<std::string>{"logevent=3,Door forced", "logevent=2,Door closed"};
        EXPECT_EQ(m_root.sets, expected) << Name(session);
    }
}

} // namespace
