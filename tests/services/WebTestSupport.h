/*
 * Drives WebApi with no network door, with every part of its context under the test's control.
 * WebApiHarness gives WebApi a context whose window and door runners push tasks onto deques, and
 * whose delayed door tasks go into a map keyed by ManualClock time. Nothing runs until the test
 * calls Drain, Advance, Send or Call. WebObject answers find, get and set requests for three
 * keywords on objects placed on layers, FakeTokens answers token checks from a map, and
 * SocketRecord collects what a socket session sends. The WebApi is built on first use, so values
 * copied into its context, such as idle, must be set before then.
 */
#pragma once
// The web API without a door: runners whose queues the test drains, timers on a clock the test
// moves, a tree of objects on layers, the project's users, and a socket that keeps what is sent.

#include "FakeConsoleAccounts.h"
#include "TelnetCommand.h"
#include "TelnetTestSupport.h"
#include "WebApi.h"
#include "WebTokenCheck.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace webtest {

using namespace std::chrono_literals;

// A clock that moves only when the test says; nothing waits on it.
class ManualClock : public ConsoleClock {
public:
    TimePoint Now() const override { return m_now; }
    // Returns at once without calling the condition, so code pausing on this clock never blocks.
    void Pause(std::chrono::milliseconds, const std::function<bool()>&) override {}
    // Only moves the time forward; timers queued by the harness run through
    // WebApiHarness::Advance.
    void Advance(std::chrono::milliseconds time) { m_now += time; }

private:
    // Starts one hour after the clock's zero, not at it.
    TimePoint m_now{std::chrono::hours(1)};
};

// An object with a few keywords it keeps as text; "ip" is one the administrator keeps.
class WebObject : public HOSTINFO {
public:
    // Only text requests with a value buffer are handled; any other request gets 0.
    long OnMessage(UINT, long param) override
    {
        auto* request = reinterpret_cast<REQUESTITEM*>(param);
        if (!request || request->dwType != TYPE_TEXT || !request->pValue)
            return 0;
        char* text = static_cast<char*>(request->pValue);
        switch (request->dwOperation) {
        case REQ_FIND:
            // Turns a keyword into its row in KEYWORDS, 0 when unknown, and answers nonzero only
            // on a match; "ip" gives 2.
            request->dwIndex = Row(text);
            return request->dwIndex != 0;
        case REQ_GET:
            // gets counts every read, row 0 included, so a test can see whether any value was
            // fetched.
            ++gets;
            // The value is cut to REQUEST_TEXT_SIZE including its terminator. Row 0 reads
            // values[""], which is empty, and answers 0. An index past the table throws from at.
            snprintf(text, REQUEST_TEXT_SIZE, "%s", values[KEYWORDS.at(request->dwIndex)].c_str());
            return request->dwIndex != 0;
        case REQ_SET:
            // Row 0 is the empty keyword and refuses writes; other rows replace their stored text.
            if (request->dwIndex == 0)
                return 0;
            values[KEYWORDS.at(request->dwIndex)] = text;
            return 1;
        default:
            return 0;
        }
    }

    // Row 0 is an empty placeholder, so 0 can mean "not found".
    static inline const std::vector<std::string> KEYWORDS = {"", "gain", "ip", "text"};
    std::map<std::string, std::string> values{{"gain", "0"}, {"ip", "10.0.0.9"}, {"text", ""}};
    int gets = 0;

private:
    // Searches from row 1, so row 0 never matches and an empty keyword gives 0.
    static uint32_t Row(const char* keyword)
    {
        for (uint32_t row = 1; row < KEYWORDS.size(); ++row)
            if (KEYWORDS[row] == keyword)
                return row;
        return 0;
    }
};

// The layers of the project: the first three.
class ThreeLayers : public ConsoleProject {
public:
    // Bits 0, 1 and 2 are set, marking layers 1 to 3.
    uint32_t LayerNumbers() const override { return 0b111; }
};

// Tokens the test lists.
class FakeTokens : public WebTokenCheck {
public:
    // Returns a copy of the listed grant, or nothing for an unlisted token.
    std::optional<WebTokenGrant> Check(const std::string& token) override
    {
        auto it = tokens.find(token);
        return it == tokens.end() ? std::nullopt : std::optional<WebTokenGrant>(it->second);
    }
    // Hands back the revoked tokens and empties the list, so each revocation is reported by one
    // refresh only.
    std::vector<std::string> Refresh() override { return std::exchange(revoked, {}); }

    std::map<std::string, WebTokenGrant> tokens;
    std::vector<std::string> revoked;
};

// What a socket got: its messages as JSON, and its close.
struct SocketRecord {
    std::vector<QJsonObject> messages;  // the messages that are objects
    std::vector<std::string> texts;     // every message as sent
    std::optional<int> closed;
    size_t queued = 0;  // what the test says waits to be written

    // The callbacks capture this, so the record must outlive any session given the link. Text that
    // is not a JSON object is still kept in texts, and of a close only the code is kept.
    WebSocketLink Link()
    {
        return WebSocketLink{
            [this](std::string text) {
                texts.push_back(text);
                const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
                if (document.isObject())
                    messages.push_back(document.object());
            },
            [this] { return queued; },
            [this](int code, std::string) { closed = code; },
            {},  // a JSON-RPC socket sends text only
        };
    }
    // The "changed" notifications as "object*keyword=value".
    std::vector<std::string> Changes() const
    {
        std::vector<std::string> changes;
        // Example: params {"object":"Lamp","keyword":"gain","value":"5"} gives "Lamp*gain=5"; a
        // missing or non-string field becomes empty text.
        for (const QJsonObject& message : messages)
            if (message.value("method") == "changed") {
                const QJsonObject params = message.value("params").toObject();
                changes.push_back((params.value("object").toString() + "*" + params.value("keyword").toString() +
                                   "=" + params.value("value").toString())
                                      .toStdString());
            }
        return changes;
    }
};

// Bob has layer 2 (bit 1); the administrator every layer. Lamp is on layer 2, Heater on layer 1.
class WebApiHarness {
public:
    // Administrator has password "root" and every layer bit; bob has "secret" and bit 1 only. Lamp
    // and Heater are added in that order.
    WebApiHarness()
    {
        accounts.users = {{"Administrator", {"root", 0xffffffff, true, 1}}, {"bob", {"secret", 0b10, false, 1}}};
        Add("Lamp", 0b10);
        Add("Heater", 0b01);
    }
    // The WebApi is destroyed first, so tasks it posts while ending still run in Drain against
    // live objects. The objects are then destroyed from the last added to the first.
    virtual ~WebApiHarness()
    {
        api.reset();
        Drain();
        while (!m_objects.empty())
            m_objects.pop_back();
    }

    WebApiContext Context()
    {
        // Each call builds a fresh context pointing at the harness's members. guard and tokens are
        // shared pointers, while idle is copied at this moment.
        WebApiContext context;
        context.root = &m_root;
        context.accounts = &accounts;
        context.project = &project;
        context.runOnWindow = [this](WebApiContext::Task task) { m_window.push_back(std::move(task)); };
        context.runOnDoor = [this](WebApiContext::Task task) { m_door.push_back(std::move(task)); };
        context.runOnDoorAfter = [this](std::chrono::milliseconds delay, WebApiContext::Task task) {
            // The due time is the manual clock's now plus delay; the multimap keeps tasks with
            // equal times in the order they were added.
            m_timers.emplace(clock->Now() + delay, std::move(task));
        };
        context.guard = guard;
        context.tokens = tokens;
        context.idleLogout = idle;
        return context;
    }
    WebApi& Api()
    {
        // Built on the first request, so members that Context reads can still be changed until
        // then.
        if (!api)
            api = std::make_unique<WebApi>(Context());
        return *api;
    }

    // Runs what the runners hold until nothing is left.
    void Drain()
    {
        // In each round window tasks run before door tasks, and tasks posted meanwhile are taken
        // in a later pass, until both queues are empty at once. A task that always posts another
        // keeps this from returning.
        while (!m_window.empty() || !m_door.empty()) {
            for (auto* queue : {&m_window, &m_door})
                while (!queue->empty()) {
                    auto task = std::move(queue->front());
                    queue->pop_front();
                    task();
                }
        }
    }
    // Moves the clock on, running the timers due on the way, and what they hand on.
    void Advance(std::chrono::milliseconds time)
    {
        // end is fixed before anything runs, so timers added by tasks only run here if they are
        // due by then.
        const auto end = clock->Now() + time;
        Drain();
        while (!m_timers.empty() && m_timers.begin()->first <= end) {
            auto next = m_timers.begin();
            // The clock is set to each timer's due time before it runs, so Now inside the task
            // equals that time. Example: from T, Advance(60s) with timers at T+10s and T+70s runs
            // the first at T+10s, leaves the second, and ends at T+60s.
            clock->Advance(std::chrono::duration_cast<std::chrono::milliseconds>(next->first - clock->Now()));
            auto task = std::move(next->second);
            m_timers.erase(next);
            task();
            Drain();
        }
        clock->Advance(std::chrono::duration_cast<std::chrono::milliseconds>(end - clock->Now()));
    }

    // Sends the request; its answer once the runners ran (none when it is not there yet).
    std::optional<WebResponse> Send(WebRequest request, bool drain = true)
    {
        // The answer lives in a shared slot because the callback may run after Send returns when
        // drain is false; LastAnswer reads that slot later.
        auto answer = std::make_shared<std::optional<WebResponse>>();
        if (request.peerAddress.empty())
            request.peerAddress = "10.0.0.2";
        Api().Handle(request, [answer](WebResponse response) { *answer = std::move(response); });
        if (drain)
            Drain();
        m_lastAnswer = answer;
        // A copy of the slot as it is now: empty while the answer still waits in a runner.
        return *answer;
    }
    std::optional<WebResponse> LastAnswer() const { return *m_lastAnswer; }

    // The session id of a login that passed.
    std::string LogIn(const std::string& user, const std::string& password, const std::string& address = "10.0.0.2")
    {
        // Fields in order: method, path, two empty members, the JSON body and the peer address.
        WebRequest request{"POST", "/api/v1/login", {}, {}, Body(QJsonObject{{"user", QString::fromStdString(user)}, {"password", QString::fromStdString(password)}}), address};
        const std::optional<WebResponse> answer = Send(request);
        // Anything but status 200, or no answer yet, gives an empty string.
        if (!answer || answer->status != 200)
            return {};
        return Json(*answer).value("session").toString().toStdString();
    }

    static std::string Body(const QJsonObject& body)
    {
        return QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
    }
    static QJsonObject Json(const WebResponse& response)
    {
        // A body that is not a JSON object gives an empty object.
        return QJsonDocument::fromJson(QByteArray::fromStdString(response.body)).object();
    }
    static WebRequest Bearer(const std::string& method, const std::string& path, const std::string& secret,
                             const std::string& body = {})
    {
        return WebRequest{method, path, {}, {{"authorization", "Bearer " + secret}}, body, "10.0.0.2"};
    }
    int Status(const WebRequest& request)
    {
        const std::optional<WebResponse> answer = Send(request);
        // 0 stands for "no answer yet" and is never a real status.
        return answer ? answer->status : 0;
    }

    // The name must have been added; FindWindow gives null for an unknown one.
    WebObject& Object(const std::string& name) { return FindWindow(name)->object; }
    void Add(const std::string& name, uint32_t layers)
    {
        // Each object sits in its own window under the root window; layers is a bit mask, 0b10 for
        // layer 2.
        m_objects.push_back(std::make_unique<ObjectWindow>(&m_root, &m_rootWindow, name));
        m_objects.back()->object.m_dwLayers = layers;
    }
    void Remove(const std::string& name)
    {
        // Every window with that name is destroyed, not only the first.
        std::erase_if(m_objects, [&](const auto& window) { return name == window->object.GetName(); });
    }

    // A socket opened with the session or token.
    std::unique_ptr<WebRpcSession> OpenSocket(SocketRecord& record, const std::string& secret)
    {
        WebRequest upgrade = Bearer("GET", "/api/v1/socket", secret);
        // Any admission other than a WebSocketGrant gives null, so a refused upgrade reads as no
        // session.
        auto admitted = Api().AdmitSocket(upgrade);
        if (!std::holds_alternative<WebSocketGrant>(admitted))
            return nullptr;
        return Api().OpenSocket(std::get<WebSocketGrant>(admitted), record.Link());
    }
    void Call(WebRpcSession& session, const QJsonObject& call)
    {
        // The call goes in as compact JSON text, then the runners are drained so its answer and
        // effects are already in the record.
        session.OnText(Body(call));
        Drain();
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Declared after clock, which it is built with, so the clock exists first.
    std::shared_ptr<PasswordDoorGuard> guard = std::make_shared<PasswordDoorGuard>(clock);
    std::shared_ptr<FakeTokens> tokens = std::make_shared<FakeTokens>();
    std::chrono::minutes idle{30};
    FakeConsoleAccounts accounts;
    ThreeLayers project;
    // Declared before m_rootWindow, which is built from it, so it is constructed first.
    CDocumentHost m_root;
    std::unique_ptr<WebApi> api;

private:
    using ObjectWindow = telnettest::ObjectWindowOf<WebObject>;
    ObjectWindow* FindWindow(const std::string& name)
    {
        for (auto& window : m_objects)
            if (name == window->object.GetName())
                return window.get();
        return nullptr;
    }

    CRootWindow m_rootWindow{&m_root, RootWindowProc(m_root)};
    std::vector<std::unique_ptr<ObjectWindow>> m_objects;
    std::deque<std::function<void()>> m_window;
    std::deque<std::function<void()>> m_door;
    std::multimap<ConsoleClock::TimePoint, std::function<void()>> m_timers;
    // Starts as an empty slot, so LastAnswer before any Send gives nothing.
    std::shared_ptr<std::optional<WebResponse>> m_lastAnswer = std::make_shared<std::optional<WebResponse>>();
};

// Each test gets a fresh harness, torn down by the harness's destructor.
class WebApiFixture : public ::testing::Test, public WebApiHarness {};

} // namespace webtest
