// The web door's JSON-RPC sessions: errors as JSON-RPC names them, get and set with the user's
// rights, subscriptions and the pace of their pushes on the test's clock.
#include "WebApiCore.h"
#include "WebPushPacer.h"
#include "WebTestSupport.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

using namespace webtest;

QJsonObject Request(int id, const char* method, const QJsonObject& params)
{
    return QJsonObject{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
}

class WebRpcTest : public WebApiFixture {
protected:
    std::unique_ptr<WebRpcSession> Open(SocketRecord& record, const std::string& user = "bob",
                                        const std::string& password = "secret")
    {
        return OpenSocket(record, LogIn(user, password));
    }
    // The last message's error code, 0 for a result.
    static int ErrorCode(const QJsonObject& message) { return message.value("error").toObject().value("code").toInt(); }
};

struct RpcErrorCase {
    const char* message;
    int code;
    QJsonValue id;
};

TEST_F(WebRpcTest, ErrorsAreJsonRpcErrors)
{
    const RpcErrorCase cases[] = {
        {"not json", webrpc::PARSE_ERROR, QJsonValue::Null},
        {"", webrpc::PARSE_ERROR, QJsonValue::Null},
        {"[]", webrpc::INVALID_REQUEST, QJsonValue::Null},
        {"7", webrpc::PARSE_ERROR, QJsonValue::Null},
        {R"({"id":1,"method":"get"})", webrpc::INVALID_REQUEST, 1},
        {R"({"jsonrpc":"1.0","id":1,"method":"get"})", webrpc::INVALID_REQUEST, 1},
        {R"({"jsonrpc":"2.0","id":{},"method":"get"})", webrpc::INVALID_REQUEST, QJsonValue::Null},
        {R"({"jsonrpc":"2.0","id":"a","method":5})", webrpc::INVALID_REQUEST, "a"},
        {R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})", webrpc::METHOD_NOT_FOUND, 2},
        {R"({"jsonrpc":"2.0","id":3,"method":"get","params":["Lamp","gain"]})", webrpc::INVALID_PARAMS, 3},
        {R"({"jsonrpc":"2.0","id":4,"method":"get","params":{"object":"Lamp"}})", webrpc::INVALID_PARAMS, 4},
        {R"({"jsonrpc":"2.0","id":5,"method":"set","params":{"object":"Lamp","keyword":"gain","value":1}})",
         webrpc::INVALID_PARAMS, 5},
        {R"({"jsonrpc":"2.0","id":6,"method":"get","params":{"object":"Heater","keyword":"gain"}})", webrpc::NOT_FOUND, 6},
        {R"({"jsonrpc":"2.0","id":7,"method":"set","params":{"object":"Lamp","keyword":"ip","value":"1"}})",
         webrpc::FORBIDDEN, 7},
        {R"({"jsonrpc":"2.0","id":8,"method":"set","params":{"object":"doc","keyword":"password","value":"x"}})",
         webrpc::FORBIDDEN, 8},
        {R"({"jsonrpc":"2.0","id":9,"method":"subscribe","params":{"items":"Lamp*gain"}})", webrpc::INVALID_PARAMS, 9},
        {R"({"jsonrpc":"2.0","id":10,"method":"subscribe","params":{"items":["Lamp*gain"],"interval_ms":19}})",
         webrpc::INVALID_PARAMS, 10},
        {R"({"jsonrpc":"2.0","id":11,"method":"subscribe","params":{"items":["Lamp*gain"],"interval_ms":50.5}})",
         webrpc::INVALID_PARAMS, 11},
        {R"({"jsonrpc":"2.0","id":12,"method":"unsubscribe","params":{"subscription":99}})", webrpc::INVALID_PARAMS, 12},
    };
    SocketRecord record;
    auto session = Open(record);
    for (const RpcErrorCase& c : cases) {
        record.messages.clear();
        session->OnText(c.message);
        Drain();
        ASSERT_EQ(record.messages.size(), 1u) << c.message;
        EXPECT_EQ(ErrorCode(record.messages[0]), c.code) << c.message;
        EXPECT_EQ(record.messages[0].value("id"), c.id) << c.message;
        EXPECT_EQ(record.messages[0].value("jsonrpc"), "2.0") << c.message;
    }
    EXPECT_EQ(record.closed, std::nullopt);
}

QJsonArray Items(size_t count)
{
    QJsonArray items;
    for (size_t i = 0; i < count; ++i)
        items.append("Lamp*gain");
    return items;
}

// A call's items, a socket's items and its subscriptions are bounded; items that yield nothing
// leave the socket's count.
TEST_F(WebRpcTest, SubscriptionsAreBounded)
{
    struct Case {
        size_t items;
        bool taken;
    };
    SocketRecord record;
    auto session = Open(record);
    const Case cases[] = {
        {10000, false},
        {WebApiCore::MAX_ITEMS_PER_CALL + 1, false},
        {WebApiCore::MAX_ITEMS_PER_CALL, true},
        {WebApiCore::MAX_ITEMS_PER_SOCKET - WebApiCore::MAX_ITEMS_PER_CALL, true},
        {1, false},  // the socket's bound is reached
    };
    int id = 0;
    for (const Case& c : cases) {
        record.messages.clear();
        Call(*session, Request(++id, "subscribe", {{"items", Items(c.items)}}));
        ASSERT_GE(record.messages.size(), 1u) << c.items;
        EXPECT_EQ(ErrorCode(record.messages[0]), c.taken ? 0 : int(webrpc::TOO_MANY)) << c.items;
    }
    Call(*session, Request(++id, "unsubscribe", {{"subscription", 1}}));
    record.messages.clear();
    Call(*session, Request(++id, "subscribe", {{"items", QJsonArray{"Heater*gain"}}}));
    for (size_t i = 0; i + 1 < WebApiCore::MAX_SUBSCRIPTIONS; ++i)
        Call(*session, Request(++id, "subscribe", {{"items", QJsonArray{"Nobody*gain"}}}));
    record.messages.clear();
    Call(*session, Request(++id, "subscribe", {{"items", QJsonArray{"Lamp*gain"}}}));
    EXPECT_EQ(ErrorCode(record.messages.at(0)), webrpc::TOO_MANY) << "64 subscriptions";
}

// A closed socket's items are no longer read.
TEST_F(WebRpcTest, ClosedSocketsStopTheirLooks)
{
    SocketRecord record;
    auto session = Open(record);
    Call(*session, Request(1, "subscribe", {{"items", QJsonArray{"Lamp*gain"}}, {"interval_ms", 20}}));
    Advance(100ms);
    session.reset();
    Advance(100ms);
    const int gets = Object("Lamp").gets;
    Advance(1s);
    EXPECT_EQ(Object("Lamp").gets, gets);
}

TEST_F(WebRpcTest, BatchesAnswerInOneArrayWithoutTheNotifications)
{
    SocketRecord record;
    auto session = Open(record);
    session->OnText(R"([{"jsonrpc":"2.0","id":1,"method":"get","params":{"object":"Lamp","keyword":"gain"}},
                        {"jsonrpc":"2.0","method":"set","params":{"object":"Lamp","keyword":"gain","value":"5"}},
                        {"jsonrpc":"2.0","id":2,"method":"nothing"}])");
    Drain();
    EXPECT_EQ(Object("Lamp").values["gain"], "5");
    ASSERT_EQ(record.texts.size(), 1u);
    const QJsonArray replies = QJsonDocument::fromJson(QByteArray::fromStdString(record.texts[0])).array();
    ASSERT_EQ(replies.size(), 2);
    EXPECT_EQ(replies[0].toObject().value("id"), 1);
    EXPECT_EQ(replies[0].toObject().value("result").toObject().value("value"), "0") << "the calls run in turn";
    EXPECT_EQ(replies[1].toObject().value("id"), 2);
    EXPECT_EQ(ErrorCode(replies[1].toObject()), webrpc::METHOD_NOT_FOUND);

    record.texts.clear();
    session->OnText(R"([{"jsonrpc":"2.0","method":"set","params":{"object":"Lamp","keyword":"gain","value":"6"}}])");
    Drain();
    EXPECT_EQ(record.texts, std::vector<std::string>{}) << "notifications alone get no answer";
    EXPECT_EQ(Object("Lamp").values["gain"], "6");
}

TEST_F(WebRpcTest, GetAndSetAnswerTheValue)
{
    SocketRecord record;
    auto session = Open(record);
    Call(*session, Request(1, "set", {{"object", "Lamp"}, {"keyword", "gain"}, {"value", "12"}}));
    Call(*session, Request(2, "get", {{"object", "Lamp"}, {"keyword", "gain"}}));
    ASSERT_EQ(record.messages.size(), 2u);
    for (const QJsonObject& message : record.messages)
        EXPECT_EQ(message.value("result").toObject(),
                  (QJsonObject{{"object", "Lamp"}, {"keyword", "gain"}, {"value", "12"}}));
}

// The current values come at once; a change is pushed at once after a quiet interval, later
// changes within the interval merge into one push at its end, holding the last value.
TEST_F(WebRpcTest, SubscriptionPushesChangesAtItsPace)
{
    SocketRecord record;
    auto session = Open(record);
    Object("Lamp").values["gain"] = "1";
    Call(*session, Request(1, "subscribe", {{"items", QJsonArray{"Lamp*gain", "Lamp*text"}}, {"interval_ms", 100}}));
    ASSERT_GE(record.messages.size(), 1u);
    EXPECT_EQ(record.messages[0].value("result").toObject().value("subscription"), 1);
    EXPECT_EQ(record.Changes(), (std::vector<std::string>{"Lamp*gain=1", "Lamp*text="}));

    record.messages.clear();
    Advance(150ms);
    EXPECT_EQ(record.Changes(), std::vector<std::string>{}) << "nothing changed";
    Object("Lamp").values["gain"] = "2";
    Advance(60ms);  // the next look
    EXPECT_EQ(record.Changes(), std::vector<std::string>{"Lamp*gain=2"});
    for (const char* value : {"3", "4", "5"}) {
        Object("Lamp").values["gain"] = value;
        Advance(100ms);
    }
    Advance(300ms);
    const std::vector<std::string> changes = record.Changes();
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), "Lamp*gain=5");
    EXPECT_LE(changes.size(), 5u);
}

// A set through the console's path is looked at at once, not at the next look.
TEST_F(WebRpcTest, ASetThroughTheConsolePathIsPushedAtOnce)
{
    SocketRecord record;
    auto session = Open(record);
    Call(*session, Request(1, "subscribe", {{"items", QJsonArray{"Lamp*gain"}}, {"interval_ms", 1000}}));
    Advance(1500ms);
    record.messages.clear();
    TelnetSessionState state;
    TelnetCommand(&m_root, "Lamp*gain=42", state, &project);
    Drain();
    EXPECT_EQ(record.Changes(), std::vector<std::string>{"Lamp*gain=42"});
}

// An object that leaves the tree is never read again through the subscription, whether another
// object takes its name or none does; the one that takes it is read from the next look on.
TEST_F(WebRpcTest, SubscriptionsFollowTheTreeWhenAnObjectLeavesIt)
{
    struct Case {
        const char* name;
        bool replaced;
        std::vector<std::string> changes;
    };
    const Case cases[] = {
        {"removed", false, {}},
        {"replaced by another of its name", true, {"Lamp*gain=7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SocketRecord record;
        auto session = Open(record);
        Call(*session, Request(1, "subscribe", {{"items", QJsonArray{"Lamp*gain"}}, {"interval_ms", 100}}));
        Advance(200ms);
        record.messages.clear();

        WebObject& old = Object("Lamp");
        ASSERT_TRUE(a_RemoveHostinfo(&m_root, &old));
        old.SetName("Gone");  // kept alive, out of the tree: a read through a kept pointer shows
        old.values["gain"] = "5";
        if (c.replaced) {
            Add("Lamp", 0b10);
            Object("Lamp").values["gain"] = "7";
        }
        const int gets = old.gets;
        Advance(2s);
        EXPECT_EQ(old.gets, gets);
        EXPECT_EQ(record.Changes(), c.changes);
        EXPECT_EQ(record.closed, std::nullopt);

        session.reset();
        Advance(100ms);
        Remove("Lamp");
        Remove("Gone");
        Add("Lamp", 0b10);
    }
}

// Items out of the user's reach yield nothing, whatever happens to them; items he stops reaching
// leave the subscription at the next look at the rights.
TEST_F(WebRpcTest, SubscriptionSeesOnlyWhatTheUserReaches)
{
    SocketRecord record;
    auto session = Open(record);
    Call(*session, Request(1, "subscribe", {{"items", QJsonArray{"Heater*gain", "Lamp*gain", "Nobody*gain", "Lamp*x"}}}));
    ASSERT_GE(record.messages.size(), 1u);
    EXPECT_EQ(record.messages[0].value("result").toObject().value("unknown").toArray(),
              (QJsonArray{"Heater*gain", "Nobody*gain", "Lamp*x"}));
    Object("Heater").values["gain"] = "9";
    Object("Lamp").values["gain"] = "9";
    Advance(200ms);
    EXPECT_EQ(record.Changes(), (std::vector<std::string>{"Lamp*gain=0", "Lamp*gain=9"}));

    record.messages.clear();
    Object("Lamp").m_dwLayers = 0b01;  // the user no longer reaches it
    Advance(2s);
    Object("Lamp").values["gain"] = "10";
    Advance(2s);
    EXPECT_EQ(record.Changes(), std::vector<std::string>{});
    EXPECT_EQ(record.closed, std::nullopt);
}

// Logout, a new password and a project without the user close the socket.
TEST_F(WebRpcTest, SocketsCloseWhenTheirSessionEnds)
{
    {
        SocketRecord record;
        const std::string id = LogIn("bob", "secret");
        auto session = OpenSocket(record, id);
        Send(Bearer("POST", "/api/v1/logout", id));
        EXPECT_EQ(record.closed, WebApiCore::CLOSE_SESSION_ENDED);
    }
    {
        SocketRecord record;
        auto session = Open(record);
        Call(*session, Request(1, "subscribe", {{"items", QJsonArray{"Lamp*gain"}}}));
        accounts.ChangePassword("bob", "new");
        Advance(2s);
        EXPECT_EQ(record.closed, WebApiCore::CLOSE_SESSION_ENDED) << "found by the subscription's look";
    }
    {
        SocketRecord record;
        auto session = Open(record, "bob", "new");
        accounts.users.erase("bob");
        Call(*session, Request(1, "get", {{"object", "Lamp"}, {"keyword", "gain"}}));
        EXPECT_EQ(record.closed, WebApiCore::CLOSE_SESSION_ENDED);
    }
}

TEST_F(WebRpcTest, RevokedTokensCloseTheirSockets)
{
    tokens->tokens["tok"] = {"script", "bob"};
    SocketRecord record;
    auto session = OpenSocket(record, "tok");
    ASSERT_TRUE(session);
    tokens->revoked = {"script"};
    tokens->tokens.clear();
    EXPECT_EQ(Status(Bearer("GET", "/api/v1/values/Lamp/gain", "tok")), 401);
    EXPECT_EQ(record.closed, WebApiCore::CLOSE_TOKEN_REVOKED);
}

// Only the client's messages keep a session alive: pushes to it do not.
TEST_F(WebRpcTest, PushesDoNotKeepASessionAlive)
{
    SocketRecord record;
    auto session = Open(record);
    Call(*session, Request(1, "subscribe", {{"items", QJsonArray{"Lamp*gain"}}}));
    for (int minute = 0; minute < 31; ++minute) {
        Object("Lamp").values["gain"] = std::to_string(minute);
        Advance(1min);
    }
    EXPECT_EQ(record.closed, WebApiCore::CLOSE_SESSION_ENDED);
}

// A client that reads too slowly gets no more pushes while its queue is over the bound; what
// changed meanwhile is merged, newest first, and arrives once it reads again.
TEST_F(WebRpcTest, SlowClientGetsTheNewestValueOnce)
{
    SocketRecord record;
    auto session = Open(record);
    Call(*session, Request(1, "subscribe", {{"items", QJsonArray{"Lamp*gain"}}, {"interval_ms", 20}}));
    record.messages.clear();
    record.queued = WebApiCore::MAX_QUEUED_BYTES + 1;
    for (int i = 0; i < 100; ++i) {
        Object("Lamp").values["gain"] = std::to_string(i);
        Advance(20ms);
    }
    EXPECT_EQ(record.Changes(), std::vector<std::string>{});
    record.queued = 0;
    Advance(100ms);
    EXPECT_EQ(record.Changes(), std::vector<std::string>{"Lamp*gain=99"});
}

// Two subscriptions of one item read it once per look.
TEST_F(WebRpcTest, SharedItemsAreReadOncePerLook)
{
    SocketRecord first, second;
    auto one = Open(first);
    auto two = Open(second, "Administrator", "root");
    Call(*one, Request(1, "subscribe", {{"items", QJsonArray{"Lamp*gain"}}}));
    Call(*two, Request(1, "subscribe", {{"items", QJsonArray{"Lamp*gain"}}}));
    const int before = Object("Lamp").gets;
    Advance(1000ms);
    EXPECT_LE(Object("Lamp").gets - before, 11);
}

struct PacerStep {
    int at;             // ms
    const char* value;  // seen then; null: only the due pushes are taken
    std::vector<std::string> pushed;
};

// One item of a subscription with 100 ms: when its values go out.
TEST(WebPushPacerTest, FirstAtOnceThenOnePushPerIntervalEndingOnTheLast)
{
    const PacerStep steps[] = {
        {0, "a", {"a"}},      // the first: at once
        {10, "b", {}},        // held
        {50, "c", {}},        // replaces b
        {99, nullptr, {}},
        {100, nullptr, {"c"}},  // the interval's end
        {150, "d", {}},        // within the next interval (from the push at 100)
        {200, nullptr, {"d"}},
        {400, "e", {"e"}},     // after a quiet interval: at once
        {401, nullptr, {}},
    };
    WebPushPacer pacer(std::chrono::milliseconds(100));
    const ConsoleClock::TimePoint start{std::chrono::hours(1)};
    for (const PacerStep& step : steps) {
        const auto now = start + std::chrono::milliseconds(step.at);
        std::vector<std::string> pushed;
        if (step.value && pacer.Seen("x", step.value, now))
            pushed.push_back(step.value);
        for (const auto& [item, value] : pacer.Due(now))
            pushed.push_back(value);
        EXPECT_EQ(pushed, step.pushed) << step.at;
    }
    EXPECT_EQ(pacer.NextDue(), std::nullopt);
}

// A value held past its interval's end, before the timer took it, is replaced by a newer one: the
// older never arrives after the newer.
TEST(WebPushPacerTest, HeldValueIsReplacedWhenItsTimerIsLate)
{
    WebPushPacer pacer(std::chrono::milliseconds(100));
    const ConsoleClock::TimePoint start{std::chrono::hours(1)};
    EXPECT_TRUE(pacer.Seen("x", "a", start));
    EXPECT_FALSE(pacer.Seen("x", "b", start + std::chrono::milliseconds(10)));
    EXPECT_FALSE(pacer.Seen("x", "c", start + std::chrono::milliseconds(150)));
    const auto due = pacer.Due(start + std::chrono::milliseconds(150));
    EXPECT_EQ(due, (std::vector<WebPushPacer::Push>{{"x", "c"}}));
}

// 10,000 changes a second for a second: at most one push per interval, the last value last.
TEST(WebPushPacerTest, FastItemIsPushedAtMostOncePerInterval)
{
    WebPushPacer pacer(std::chrono::milliseconds(20));
    ConsoleClock::TimePoint now{std::chrono::hours(1)};
    std::vector<std::string> pushed;
    for (int i = 0; i < 10000; ++i, now += std::chrono::microseconds(100)) {
        if (pacer.Seen("x", std::to_string(i), now))
            pushed.push_back(std::to_string(i));
        for (const auto& [item, value] : pacer.Due(now))
            pushed.push_back(value);
    }
    now += std::chrono::milliseconds(20);
    for (const auto& [item, value] : pacer.Due(now))
        pushed.push_back(value);
    EXPECT_LE(pushed.size(), 51u);
    EXPECT_EQ(pushed.back(), "9999");
}

} // namespace
