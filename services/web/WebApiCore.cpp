/*
 * Handles the web API on the door's thread: login and logout, object listing, value gets and sets
 * over HTTP, and JSON-RPC over WebSockets with subscriptions that push changes. Anything that
 * reads objects or accounts is handed to the window thread through runOnWindow, and its result
 * comes back through runOnDoor; each return hop holds only weak_ptrs and does nothing once the
 * core is stopped or the socket closed. Sessions sit in m_sessions; each request first sweeps idle
 * sessions and refreshes tokens. Subscriptions live in a WebWatch used on the window thread, whose
 * Looks are paced per subscription by WebPushPacer before they are sent.
 */
#include "WebApiCore.h"

#include "ConsoleAccounts.h"
#include "ConsoleRights.h"
#include "ConsoleSetNotice.h"
#include "WebAnswers.h"
#include "WebApi.h"
#include "WebCrossSite.h"
#include "WebPath.h"
#include "WebRpcState.h"
#include "WebTokenCheck.h"
#include "WebText.h"
#include "WebValues.h"
#include "WipedText.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

using Kind = WebRoute::Kind;
using webanswer::BodyObject;
using webanswer::Failure;
using webanswer::Text;

// A get, or a set when a value is given. Window thread.
WebValueAnswer GetOrSet(HOSTINFO* root, const ConsoleRights& rights, const std::string& object,
                        const std::string& keyword, const std::optional<std::string>& value)
{
    // With no value the call is a get; an empty string is still a set.
    return value ? WebSetValue(root, rights, object, keyword, *value) : WebGetValue(root, rights, object, keyword);
}

// Text that holds a password, wiped when the last task holding it is gone.
struct WipedPassword {
    std::string text;
    // Runs when the last task sharing the password lets go of it, so no copy outlives the login.
    ~WipedPassword() { Wipe(text); }
};

// A reply made on the window thread, sent back to the door's thread.
std::function<void(WebResponse)> ReplyFromWindow(std::function<void(std::function<void()>)> back,
                                                 std::weak_ptr<WebApiCore> self,
                                                 std::function<void(WebResponse)> reply)
{
    // Called on the window thread; the response is carried back to the door and is dropped if the
    // core is gone or no longer reports Running.
    return [back = std::move(back), self = std::move(self), reply = std::move(reply)](WebResponse response) {
        back([self, reply, response = std::move(response)] {
            if (auto core = self.lock(); core && core->Running())
                reply(response);
        });
    };
}

// A caller whose user is gone: a session's ended (his password changed, or the project lacks
// him); a token's user has no rights in the open project.
WebResponse GoneAnswer(const WebSocketGrant& grant)
{
    // Token grants carry no session id, so a missing user is 403 for a token and 401 for a
    // session, which can log in again.
    return grant.sessionId.empty() ? Failure(403, "the token's user is not in the open project")
                                   : Failure(401, "the session ended; log in again");
}

// A reply made on the window thread, sent back to the door's thread while the socket is open.
std::function<void(QJsonObject)> RpcFromWindow(std::function<void(std::function<void()>)> back,
                                               std::weak_ptr<WebRpcState> socket,
                                               std::function<void(QJsonObject)> done)
{
    // Drops the reply when the socket is gone or closed, so no answer is sent on a closed link.
    return [back = std::move(back), socket = std::move(socket), done = std::move(done)](QJsonObject reply) {
        back([socket, done, reply = std::move(reply)] {
            if (auto open = socket.lock(); open && !open->closed)
                done(reply);
        });
    };
}

QJsonObject NotLoggedIn(const QJsonValue& id)
{
    return webrpc::Error(id, webrpc::NOT_LOGGED_IN, "the session ended, or the user has no rights");
}

} // namespace

// A login between its check on the window thread and its answer: its place in the guard's web
// room and its guess. Door thread.
struct PendingLogin {
    // Moved into the session when the login passes; without a session it stays with this login
    // until it is dropped.
    PasswordDoorGuard::Session place;
    PasswordDoorGuard::Guess guess;
    std::string user;
};

WebApiCore::WebApiCore(WebApiContext context)
    : m_context(std::move(context)), m_sessions(m_context.guard, m_context.idleLogout)
{
    const ConsoleAccounts* accounts = m_context.accounts;
    // The watch calls this to re-check the user behind a socket; it reads the accounts and so runs
    // where they live.
    m_watch = std::make_shared<WebWatch>(m_context.root, m_context.project, [accounts](const WebRpcState& socket) {
        return WebCurrentUser(accounts, socket.grant);
    });
}

WebApiCore::~WebApiCore() = default;

void WebApiCore::Start()
{
    // A set through the console's path is looked at at once, on the window thread where it ran.
    std::weak_ptr<WebWatch> watch = m_watch;
    std::weak_ptr<WebApiCore> self = weak_from_this();
    auto runOnDoor = m_context.runOnDoor;
    std::shared_ptr<PasswordDoorGuard> guard = m_context.guard;
    m_setNotice = ConsoleSetNotice::Listen([watch, self, runOnDoor, guard](HOSTINFO* object) {
        std::shared_ptr<WebWatch> watched = watch.lock();
        // Runs on the window thread for every set; with nothing watched it returns before polling.
        if (!watched || watched->Items() == 0)
            return;
        // Polls only the object that was set, on the guard's clock, which is the API's clock.
        WebWatch::Look look = watched->Poll(guard->Clock().Now(), object);
        if (look.changes.empty())
            return;
        // Only a Look with changes is sent to the door; one that holds only ended sockets waits
        // for the next poll.
        runOnDoor([self, look = std::move(look)] {
            if (auto core = self.lock(); core && !core->m_stopped)
                core->Deliver(look);
        });
    });
}

void WebApiCore::Stop()
{
    // Set first, so every task queued from now on finds the core stopped and does nothing.
    m_stopped = true;
    m_setNotice.reset();
    // 1001 is the WebSocket code for an endpoint going away.
    CloseSockets([](const WebRpcState&) { return true; }, 1001, "the door closes");
}

std::function<void()> WebApiCore::OnDoor(std::function<void(WebApiCore&)> task)
{
    // Each task runs through OnDoor, so a timer that fires after the core was destroyed or stopped
    // is dropped.
    return [self = weak_from_this(), task = std::move(task)] {
        if (auto core = self.lock(); core && !core->m_stopped)
            task(*core);
    };
}

void WebApiCore::Later(std::chrono::milliseconds delay, std::function<void(WebApiCore&)> task)
{
    m_context.runOnDoorAfter(delay, OnDoor(std::move(task)));
}

// ---- Requests -----------------------------------------------------------------------------------

void WebApiCore::Handle(const WebRequest& request, Reply reply)
{
    const std::optional<WebRoute> route = ParseWebRoute(request.path);
    if (!route)
        return reply(Failure(404, "no such resource"));
    // Login is handled before any caller check, since a caller without a session must be able to
    // log in.
    if (route->kind == Kind::Login)
        return request.method == "POST" ? Login(request, std::move(reply)) : reply(Failure(405, "use POST"));
    if (route->kind == Kind::Socket || route->kind == Kind::Panel)
        return reply(Failure(400, "this is a WebSocket's address"));
    // Idle sessions are ended and tokens refreshed before the caller is looked up, so an expired
    // session or revoked token is refused on this very request.
    SweepIdle();
    RefreshTokens();
    const std::optional<WebCaller> caller = WebCallerOf(request, m_sessions, m_context.tokens.get());
    if (!caller)
        return reply(Failure(401, "log in first"));
    // Only GET and HEAD count as reading; every other method must pass the cross-site check.
    const bool changes = request.method != "GET" && request.method != "HEAD";
    if (changes && !WebChangeAllowed(request, *caller))
        return reply(Failure(403, "a request from another site"));
    switch (route->kind) {
    case Kind::Logout:
        return request.method == "POST" ? Logout(*caller, std::move(reply)) : reply(Failure(405, "use POST"));
    case Kind::Objects:
        return request.method == "GET" ? Objects(*caller, std::move(reply)) : reply(Failure(405, "use GET"));
    case Kind::Value:
        return request.method == "GET" || request.method == "PUT" ? Value(request, *route, *caller, std::move(reply))
                                                                  : reply(Failure(405, "use GET or PUT"));
    default:
        return reply(Failure(404, "no such resource"));
    }
}

void WebApiCore::Login(const WebRequest& request, Reply reply)
{
    const std::optional<QJsonObject> body = BodyObject(request.body);
    if (!body || !body->value("user").isString() || !body->value("password").isString())
        return reply(Failure(400, "send {\"user\": \"...\", \"password\": \"...\"}"));
    // Shared, so the task and its copies hold one string, wiped in the task and again when the
    // last holder is gone.
    auto password = std::make_shared<WipedPassword>();
    password->text = Text(*body, "password");
    // A name StationText refuses skips the check below and is answered like a wrong password,
    // counting as a failed guess.
    const std::optional<std::string> name = StationText(Text(*body, "user"));
    PasswordDoorGuard::Session place = m_context.guard->Admit(PasswordDoorGuard::Room::Web, "web", request.peerAddress);
    // Refused means this address has used its guesses; an empty place without that verdict means
    // the web room is full.
    if (place.Verdict() == PasswordDoorGuard::Admission::Refused)
        return reply(Failure(429, "too many failed logins from this address; try again later"));
    if (!place)
        return reply(Failure(503, "too many logins at once"));
    PasswordDoorGuard::Guess guess = place.Reserve();
    if (!guess.Granted())
        return Later(PasswordDoorGuard::FAILURE_DELAY, [reply](WebApiCore&) {
            reply(Failure(429, "too many failed logins from this address; try again later"));
        });
    auto pending = std::make_shared<PendingLogin>(PendingLogin{std::move(place), std::move(guess), Text(*body, "user")});
    const ConsoleAccounts* accounts = m_context.accounts;
    auto back = m_context.runOnDoor;
    std::weak_ptr<WebApiCore> self = weak_from_this();
    // Checked on the window thread; without accounts no grant is made, so nobody can log in.
    m_context.runOnWindow([accounts, password, pending, name, back, self, reply] {
        std::optional<ConsoleGrant> grant =
            accounts && name ? accounts->Check(*name, password->text) : std::optional<ConsoleGrant>();
        Wipe(password->text);
        // If the core stopped meanwhile, the answer is dropped and the login's reply never runs.
        back([self, pending, grant, reply] {
            if (auto core = self.lock(); core && !core->m_stopped)
                core->LoginChecked(*pending, grant, reply);
        });
    });
}

void WebApiCore::LoginChecked(PendingLogin& pending, const std::optional<ConsoleGrant>& grant, Reply reply)
{
    if (!grant) {
        // The failure is recorded at once and the 401 goes out after FAILURE_DELAY.
        pending.guess.Failed();
        return Later(PasswordDoorGuard::FAILURE_DELAY,
                     [reply](WebApiCore&) { reply(Failure(401, "wrong user or password")); });
    }
    pending.guess.Passed();
    // Takes room for one session from this address; administrators are passed along to LogIn.
    if (!pending.place.LogIn(grant->user.administrator))
        return reply(Failure(503, "no room for another session from this address"));
    std::optional<std::string> id =
        m_sessions.Open(std::move(pending.place), grant->user.name, grant->stamp, grant->user.administrator);
    if (!id)
        return reply(Failure(500, "no session could be made"));
    // The session id goes into the body as well as the cookie, since changing requests send it
    // again in the session header.
    WebResponse response = webanswer::Json(200, QJsonObject{{"session", QString::fromStdString(*id)},
                                                   {"user", QString::fromStdString(pending.user)}});
    response.headers.emplace_back("Set-Cookie", webanswer::CookieLine(*id));
    reply(std::move(response));
    // The first session arms the idle sweep's timer here.
    SweepIdle();  // sets the idle sweep's timer
}

void WebApiCore::Logout(const WebCaller& caller, Reply reply)
{
    if (caller.grant.sessionId.empty())
        return reply(Failure(400, "a token has no session to end"));
    // Closes the session's sockets too, through EndSession.
    EndSession(caller.grant.sessionId);
    WebResponse response = webanswer::Json(200, QJsonObject{});
    response.headers.emplace_back("Set-Cookie", webanswer::CookieLine({}));
    reply(std::move(response));
}

void WebApiCore::AsUser(const WebSocketGrant& grant, UserTask task, std::function<void()> gone)
{
    const ConsoleAccounts* accounts = m_context.accounts;
    HOSTINFO* root = m_context.root;
    const ConsoleProject* project = m_context.project;
    auto back = m_context.runOnDoor;
    std::weak_ptr<WebApiCore> self = weak_from_this();
    // The user is looked up again on the window thread for every task, so a changed password or a
    // project without the user takes effect on the next call.
    m_context.runOnWindow([accounts, root, project, grant, task = std::move(task), gone = std::move(gone), back, self] {
        if (const std::optional<ConsoleUser> user = WebCurrentUser(accounts, grant))
            return task(*user, ConsoleRights(user, root, project));
        // Only a session is ended; a token has no session, and its user may come back in another
        // project.
        back([self, id = grant.sessionId] {
            if (auto core = self.lock(); core && !core->m_stopped && !id.empty())
                core->EndSession(id);
        });
        // Runs on the window thread, like `task`; the replies wrapped around it carry the answer
        // back.
        gone();
    });
}

void WebApiCore::Objects(const WebCaller& caller, Reply reply)
{
    auto answer = ReplyFromWindow(m_context.runOnDoor, weak_from_this(), std::move(reply));
    HOSTINFO* root = m_context.root;
    AsUser(
        caller.grant,
        [root, answer](const ConsoleUser&, const ConsoleRights& rights) {
            answer(webanswer::Json(200, QJsonObject{{"objects", WebObjects(root, rights)}}));
        },
        [answer, grant = caller.grant] { answer(GoneAnswer(grant)); });
}

void WebApiCore::Value(const WebRequest& request, const WebRoute& route, const WebCaller& caller, Reply reply)
{
    std::optional<std::string> value;
    // A PUT needs a string value; a GET leaves `value` empty, which makes GetOrSet read.
    if (request.method == "PUT") {
        const std::optional<QJsonObject> body = BodyObject(request.body);
        if (!body || !body->value("value").isString())
            return reply(Failure(400, "send {\"value\": \"...\"}"));
        value = Text(*body, "value");
    }
    auto answer = ReplyFromWindow(m_context.runOnDoor, weak_from_this(), std::move(reply));
    HOSTINFO* root = m_context.root;
    AsUser(
        caller.grant,
        [root, answer, route, value](const ConsoleUser&, const ConsoleRights& rights) {
            const WebValueAnswer result = GetOrSet(root, rights, route.object, route.keyword, value);
            if (result.outcome != WebValueAnswer::Outcome::Done) {
                // Every outcome other than Done maps to its HTTP status and message.
                const webanswer::OutcomeAnswer& failed = webanswer::Of(result.outcome);
                return answer(Failure(failed.status, failed.message));
            }
            answer(webanswer::Json(200, webanswer::Value(route.object, route.keyword, result.value)));
        },
        [answer, grant = caller.grant] { answer(GoneAnswer(grant)); });
}

// ---- Sessions and tokens ------------------------------------------------------------------------

void WebApiCore::EndSession(const std::string& id)
{
    m_sessions.End(id);
    // Every socket opened with this session closes, the panel sockets among them.
    CloseSockets([&](const WebRpcState& socket) { return socket.grant.sessionId == id; }, CLOSE_SESSION_ENDED,
                 "the session ended");
}

void WebApiCore::SweepIdle()
{
    // Sessions that EndIdle reports are ended with their sockets here.
    for (const std::string& id : m_sessions.EndIdle())
        EndSession(id);
    // m_idleTimer keeps at most one sweep pending; the timer re-arms itself while sessions remain
    // and stops at zero, until the next login.
    if (m_sessions.Count() > 0 && !m_idleTimer) {
        m_idleTimer = true;
        Later(IDLE_SWEEP, [](WebApiCore& core) {
            core.m_idleTimer = false;
            core.SweepIdle();
        });
    }
}

void WebApiCore::RefreshTokens()
{
    // Refresh yields the token names no longer listed, and their sockets close.
    if (m_context.tokens)
        EndTokens(m_context.tokens->Refresh());
}

void WebApiCore::EndTokens(const std::vector<std::string>& names)
{
    if (names.empty())
        return;
    CloseSockets(
        [&](const WebRpcState& socket) {
            // Sockets with no token name never match, so session sockets survive a revocation.
            return !socket.grant.tokenName.empty() &&
                   std::find(names.begin(), names.end(), socket.grant.tokenName) != names.end();
        },
        CLOSE_TOKEN_REVOKED, "the token was revoked");
}

void WebApiCore::CloseSockets(const std::function<bool(const WebRpcState&)>& which, int code,
                              const std::string& reason)
{
    // The matches are gathered first; expired weak entries are pruned from the list before any
    // socket is closed.
    std::vector<std::shared_ptr<WebRpcState>> closing;
    for (const auto& weak : m_sockets)
        if (auto socket = weak.lock(); socket && !socket->closed && which(*socket))
            closing.push_back(socket);
    std::erase_if(m_sockets, [](const auto& weak) { return weak.expired(); });
    for (const auto& socket : closing) {
        socket->Close(code, reason);
        // The watch is used only on the window thread, so the socket leaves it there; the raw
        // pointer serves only as its key.
        m_context.runOnWindow([watch = m_watch, key = socket.get()] { watch->RemoveSocket(key); });
    }
}

// ---- WebSockets ---------------------------------------------------------------------------------

std::variant<WebSocketGrant, WebResponse> WebApiCore::AdmitSocket(const WebRequest& upgrade)
{
    // An unparsable path takes the Login kind, so it fails the check below with 404.
    const Kind kind = ParseWebRoute(upgrade.path).value_or(WebRoute{Kind::Login, {}, {}}).kind;
    if (kind != Kind::Socket && kind != Kind::Panel)
        return Failure(404, "no such resource");
    // A nonzero refusal is 403 when the socket is from another site and 401 for a missing login.
    if (const int refusal = WebUpgradeRefusal(upgrade))
        return Failure(refusal, refusal == 403 ? "a WebSocket from another site" : "log in first");
    SweepIdle();
    RefreshTokens();
    const std::optional<WebCaller> caller = WebCallerOf(upgrade, m_sessions, m_context.tokens.get());
    if (!caller)
        return Failure(401, "log in first");
    return caller->grant;
}

std::shared_ptr<WebRpcState> WebApiCore::OpenSocket(const WebSocketGrant& grant, WebSocketLink link)
{
    // A session that ended between admission and opening gives null; token grants are not checked
    // again here.
    if (m_stopped || (!grant.sessionId.empty() && !m_sessions.Find(grant.sessionId)))
        return nullptr;
    auto socket = std::make_shared<WebRpcState>(grant, std::move(link));
    std::erase_if(m_sockets, [](const auto& weak) { return weak.expired(); });
    m_sockets.push_back(socket);
    return socket;
}

bool WebApiCore::UseSocket(const std::shared_ptr<WebRpcState>& socket)
{
    // Checked again after the sweep and refresh, since either can close this very socket.
    if (socket->closed)
        return false;
    // A message from the client keeps its session alive; pushes to it do not.
    SweepIdle();
    RefreshTokens();
    // Use marks the session active, so only messages from the client keep it alive.
    if (socket->closed || (!socket->grant.sessionId.empty() && !m_sessions.Use(socket->grant.sessionId))) {
        socket->Close(CLOSE_SESSION_ENDED, "the session ended");
        return false;
    }
    return true;
}

void WebApiCore::OnRpcClosed(const std::shared_ptr<WebRpcState>& socket)
{
    // Marked closed first, so replies still on their way are dropped by RpcFromWindow.
    socket->closed = true;
    socket->subscriptions.clear();
    m_context.runOnWindow([watch = m_watch, key = socket.get()] { watch->RemoveSocket(key); });
}

void WebApiCore::OnRpcText(const std::shared_ptr<WebRpcState>& socket, const std::string& text)
{
    if (!UseSocket(socket))
        return;
    const webrpc::Message message = webrpc::Parse(text);
    // The replies of a batch go out together, in one array, once every call has answered.
    struct Batch {
        // One slot per entry, in request order; a notification's slot stays empty.
        std::vector<std::optional<QJsonObject>> replies;
        size_t open = 0;
    };
    auto batch = std::make_shared<Batch>();
    batch->replies.resize(message.entries.size());
    batch->open = message.entries.size();
    std::weak_ptr<WebRpcState> weak = socket;
    const bool isBatch = message.batch;
    // Faults run this at once; calls run it when their window hop returns. A batch of three with
    // one notification sends one array of two replies, and when every entry is a notification
    // nothing is sent.
    auto answered = [batch, weak, isBatch](size_t index, std::optional<QJsonObject> reply) {
        batch->replies[index] = std::move(reply);
        if (--batch->open > 0)
            return;
        auto socket = weak.lock();
        if (!socket || socket->closed)
            return;
        QJsonArray all;
        for (const auto& one : batch->replies)
            if (one)
                all.append(*one);
        // A batch that yields no reply sends nothing; a message with no entries never reaches this
        // point.
        if (all.isEmpty())
            return;
        // A single call is sent as its object, a batch as an array.
        socket->link.send(isBatch ? webrpc::Text(all) : webrpc::Text(all.first()));
    };
    for (size_t i = 0; i < message.entries.size(); ++i) {
        if (const auto* fault = std::get_if<webrpc::Fault>(&message.entries[i])) {
            answered(i, webrpc::Error(fault->id, fault->code, fault->message));
            continue;
        }
        const webrpc::Call& call = std::get<webrpc::Call>(message.entries[i]);
        const bool notification = call.Notification();
        // A notification's reply is thrown away but still counted, so the batch can complete.
        RunCall(socket, call, [answered, i, notification](QJsonObject reply) {
            answered(i, notification ? std::nullopt : std::optional<QJsonObject>(std::move(reply)));
        });
    }
}

void WebApiCore::RunCall(const std::shared_ptr<WebRpcState>& socket, const webrpc::Call& call, RpcReply done)
{
    if (call.method == "get")
        return RpcValue(socket, call, false, std::move(done));
    if (call.method == "set")
        return RpcValue(socket, call, true, std::move(done));
    if (call.method == "subscribe")
        return Subscribe(socket, call, std::move(done));
    if (call.method == "unsubscribe")
        return Unsubscribe(socket, call, std::move(done));
    // Any other method name is answered with METHOD_NOT_FOUND.
    done(webrpc::Error(call.id, webrpc::METHOD_NOT_FOUND, "no such method: use get, set, subscribe or unsubscribe"));
}

void WebApiCore::RpcValue(const std::shared_ptr<WebRpcState>& socket, const webrpc::Call& call, bool set,
                          RpcReply done)
{
    const QJsonObject& params = call.params;
    // A get needs object and keyword as strings, a set also a string value.
    if (!params.value("object").isString() || !params.value("keyword").isString() ||
        (set && !params.value("value").isString()))
        return done(webrpc::Error(call.id, webrpc::INVALID_PARAMS,
                                  set ? "give \"object\", \"keyword\" and \"value\" as strings"
                                      : "give \"object\" and \"keyword\" as strings"));
    const std::string object = Text(params, "object");
    const std::string keyword = Text(params, "keyword");
    const std::optional<std::string> value = set ? std::optional<std::string>(Text(params, "value")) : std::nullopt;
    auto answer = RpcFromWindow(m_context.runOnDoor, socket, std::move(done));
    HOSTINFO* root = m_context.root;
    // Copied, since the call may be gone by the time the window task runs.
    const QJsonValue id = call.id;
    AsUser(
        socket->grant,
        [root, answer, object, keyword, value, id](const ConsoleUser&, const ConsoleRights& rights) {
            const WebValueAnswer result = GetOrSet(root, rights, object, keyword, value);
            if (result.outcome != WebValueAnswer::Outcome::Done) {
                const webanswer::OutcomeAnswer& failed = webanswer::Of(result.outcome);
                return answer(webrpc::Error(id, failed.rpcCode, failed.message));
            }
            answer(webrpc::Result(id, webanswer::Value(object, keyword, result.value)));
        },
        [answer, id] { answer(NotLoggedIn(id)); });
}

void WebApiCore::Subscribe(const std::shared_ptr<WebRpcState>& socket, const webrpc::Call& call, RpcReply done)
{
    const QJsonValue items = call.params.value("items");
    const QJsonValue interval = call.params.value("interval_ms");
    // An empty list or any item that is not a string is refused before anything is reserved.
    if (!items.isArray() || items.toArray().isEmpty() ||
        !std::all_of(items.toArray().begin(), items.toArray().end(), [](const QJsonValue& v) { return v.isString(); }))
        return done(webrpc::Error(call.id, webrpc::INVALID_PARAMS, "give \"items\" as a list of \"object*keyword\""));
    // A missing interval means DEFAULT_INTERVAL; a value that is no number reads as -1, below any
    // minimum.
    const double milliseconds = interval.isUndefined() ? double(DEFAULT_INTERVAL.count()) : interval.toDouble(-1);
    // Must lie within MIN_INTERVAL and MAX_INTERVAL and be whole: 250 passes, 250.5 does not.
    if (milliseconds < double(MIN_INTERVAL.count()) || milliseconds > double(MAX_INTERVAL.count()) ||
        milliseconds != double(int64_t(milliseconds)))
        return done(webrpc::Error(call.id, webrpc::INVALID_PARAMS, "\"interval_ms\" is a whole number from 20 to 3600000"));
    const size_t count = size_t(items.toArray().size());
    // Refused if the call lists too many items, if it would push the socket past its item limit,
    // or if the socket already holds its maximum number of subscriptions.
    if (count > MAX_ITEMS_PER_CALL || socket->items + count > MAX_ITEMS_PER_SOCKET ||
        socket->subscriptions.size() >= MAX_SUBSCRIPTIONS)
        return done(webrpc::Error(call.id, webrpc::TOO_MANY,
                                  "at most 1000 items a call, 2000 items and 64 subscriptions a socket"));
    std::vector<std::string> names;
    for (const QJsonValue& item : items.toArray())
        names.push_back(item.toString().toStdString());
    // The id and the item count are reserved on the door thread before the hop, so a second
    // subscribe arriving meanwhile sees them.
    const int subscription = ++socket->lastSubscription;
    const std::chrono::milliseconds every{int64_t(milliseconds)};
    socket->subscriptions.emplace(subscription, WebRpcState::Subscription{WebPushPacer(every), count});
    socket->items += count;

    std::weak_ptr<WebApiCore> self = weak_from_this();
    std::weak_ptr<WebRpcState> weak = socket;
    auto back = m_context.runOnDoor;
    auto watch = m_watch;
    auto guard = m_context.guard;
    const QJsonValue id = call.id;
    AsUser(
        socket->grant,
        [self, weak, back, watch, guard, names, subscription, every, id, done](const ConsoleUser& user,
                                                                               const ConsoleRights&) {
            auto socket = weak.lock();
            if (!socket)
                return;
            // Registers the items with the watch and reads their first values; the next due time
            // sets the poll timer.
            WebWatch::Added added = watch->Add(socket, subscription, names, every, user, guard->Clock().Now());
            std::optional<WebWatch::TimePoint> next = watch->NextDue();
            back([self, weak, subscription, added = std::move(added), next, id, done] {
                auto core = self.lock();
                auto socket = weak.lock();
                if (!core || core->m_stopped || !socket || socket->closed)
                    return;
                QJsonArray unknown;
                for (const std::string& name : added.unknown)
                    unknown.append(QString::fromStdString(name));
                // The result goes out before Subscribed pushes the first values, so the client
                // knows the subscription id first.
                done(webrpc::Result(id, QJsonObject{{"subscription", subscription}, {"unknown", unknown}}));
                core->Subscribed(socket, subscription, added);
                if (next)
                    core->ArmPoll(*next);
            });
        },
        [answer = RpcFromWindow(m_context.runOnDoor, socket,
                                [weak, subscription, done](QJsonObject reply) {
                                    // The subscription watches nothing: it goes with its refusal.
                                    if (auto socket = weak.lock(); socket && socket->subscriptions.count(subscription)) {
                                        // On a refusal for a missing user the reservation is
                                        // undone, so the socket's counts stay exact.
                                        socket->items -= socket->subscriptions.at(subscription).items;
                                        socket->subscriptions.erase(subscription);
                                    }
                                    done(std::move(reply));
                                }),
         id] { answer(NotLoggedIn(id)); });
}

void WebApiCore::Subscribed(const std::shared_ptr<WebRpcState>& socket, int subscription,
                            const WebWatch::Added& added)
{
    auto found = socket->subscriptions.find(subscription);
    // Unsubscribed while the window task ran: the watch already holds the items, so they are
    // removed there too.
    if (found == socket->subscriptions.end()) {
        m_context.runOnWindow([watch = m_watch, key = socket.get(), subscription] { watch->Remove(key, subscription); });
        return;
    }
    // Items that yield nothing leave the socket's count.
    const size_t unknown = std::min(added.unknown.size(), found->second.items);
    found->second.items -= unknown;
    socket->items -= unknown;
    for (const auto& [item, value] : added.values) {
        // Each first value is recorded with the pacer and then pushed at once.
        found->second.pacer.Seen(item, value, Now());
        Push(*socket, subscription, item, value);
    }
}

void WebApiCore::Unsubscribe(const std::shared_ptr<WebRpcState>& socket, const webrpc::Call& call, RpcReply done)
{
    const QJsonValue id = call.params.value("subscription");
    // A subscription id that is no number is treated as unknown.
    auto found = id.isDouble() ? socket->subscriptions.find(id.toInt()) : socket->subscriptions.end();
    if (found == socket->subscriptions.end())
        return done(webrpc::Error(call.id, webrpc::INVALID_PARAMS, "no such subscription"));
    socket->items -= found->second.items;
    socket->subscriptions.erase(found);
    // The watch is used only on the window thread, so the items leave it there.
    m_context.runOnWindow([watch = m_watch, key = socket.get(), subscription = id.toInt()] {
        watch->Remove(key, subscription);
    });
    done(webrpc::Result(call.id, true));
}

// ---- Pushes -------------------------------------------------------------------------------------

void WebApiCore::Push(WebRpcState& socket, int subscription, const std::string& item, const std::string& value)
{
    // Items read "object*keyword" and are split at the first '*': "Tank1*Level" gives object Tank1
    // and keyword Level.
    const size_t star = item.find('*');
    socket.link.send(webrpc::Text(webrpc::Notification(
        "changed", QJsonObject{{"subscription", subscription},
                               {"object", QString::fromStdString(item.substr(0, star))},
                               {"keyword", QString::fromStdString(item.substr(star + 1))},
                               {"value", QString::fromStdString(value)}})));
}

void WebApiCore::Deliver(const WebWatch::Look& look)
{
    // A token socket whose user is gone is closed by itself; a session's loss ends the whole
    // session with all its sockets.
    for (const auto& weak : look.ended) {
        auto socket = weak.lock();
        if (!socket || socket->closed)
            continue;
        if (socket->grant.sessionId.empty())
            socket->Close(CLOSE_SESSION_ENDED, "the token's user is not in the open project");
        else
            EndSession(socket->grant.sessionId);
    }
    const TimePoint now = Now();
    for (const WebWatch::Change& change : look.changes) {
        auto socket = change.socket.lock();
        if (!socket || socket->closed)
            continue;
        auto found = socket->subscriptions.find(change.subscription);
        if (found == socket->subscriptions.end())
            continue;
        WebPushPacer& pacer = found->second.pacer;
        // A change the pacer holds waits for the push timer; one it lets through is also held back
        // while the link has more than MAX_QUEUED_BYTES queued; otherwise it is pushed now.
        if (!pacer.Seen(change.item, change.value, now))
            ArmPushes(socket);
        else if (socket->link.queued() > MAX_QUEUED_BYTES) {
            pacer.HoldBack({{change.item, change.value}}, now);
            ArmPushes(socket);
        } else
            Push(*socket, change.subscription, change.item, change.value);
    }
}

void WebApiCore::ArmPushes(const std::shared_ptr<WebRpcState>& socket)
{
    // pushTimer keeps one timer per socket, set for the earliest time any of its subscriptions is
    // due.
    if (socket->pushTimer || socket->closed)
        return;
    std::optional<TimePoint> next;
    for (const auto& [id, subscription] : socket->subscriptions)
        if (auto due = subscription.pacer.NextDue(); due && (!next || *due < *next))
            next = due;
    if (!next)
        return;
    socket->pushTimer = true;
    // A due time already past gives 0; rounding up keeps the timer from firing before the due
    // time.
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(std::max(*next - Now(), TimePoint::duration{}));
    std::weak_ptr<WebRpcState> weak = socket;
    Later(delay, [weak](WebApiCore& core) {
        if (auto socket = weak.lock()) {
            socket->pushTimer = false;
            core.FlushPushes(socket);
        }
    });
}

void WebApiCore::FlushPushes(const std::shared_ptr<WebRpcState>& socket)
{
    if (socket->closed)
        return;
    const TimePoint now = Now();
    // While the link is behind, every due push is held back and retried on the next timer, not
    // sent.
    const bool slow = socket->link.queued() > MAX_QUEUED_BYTES;
    for (auto& [id, subscription] : socket->subscriptions) {
        std::vector<WebPushPacer::Push> due = subscription.pacer.Due(now);
        if (slow) {
            subscription.pacer.HoldBack(std::move(due), now);
            continue;
        }
        for (const auto& [item, value] : due)
            Push(*socket, id, item, value);
    }
    // Re-arms for whatever is still held.
    ArmPushes(socket);
}

void WebApiCore::ArmPoll(TimePoint due)
{
    // An earlier or equal timer already pending covers this due time; with one set for 100 ms, a
    // due time of 150 ms adds nothing, while 50 ms adds a second timer.
    if (!m_pollTimers.empty() && *m_pollTimers.begin() <= due)
        return;
    m_pollTimers.insert(due);
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(std::max(due - Now(), TimePoint::duration{}));
    Later(delay, [due](WebApiCore& core) {
        // Each timer erases only its own entry, found by value.
        core.m_pollTimers.erase(core.m_pollTimers.find(due));
        core.PollNow();
    });
}

void WebApiCore::PollNow()
{
    std::weak_ptr<WebApiCore> self = weak_from_this();
    auto back = m_context.runOnDoor;
    auto guard = m_context.guard;
    m_context.runOnWindow([watch = m_watch, self, back, guard] {
        // Polls every watched item on the window thread, on the guard's clock; the next due time
        // travels back with the Look.
        WebWatch::Look look = watch->Poll(guard->Clock().Now());
        std::optional<WebWatch::TimePoint> next = watch->NextDue();
        back([self, look = std::move(look), next] {
            auto core = self.lock();
            if (!core || core->m_stopped)
                return;
            core->Deliver(look);
            // Re-armed only while the watch still has something due.
            if (next)
                core->ArmPoll(*next);
        });
    });
}
