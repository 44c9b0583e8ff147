#pragma once
// The web API's engine behind WebApi and WebRpcSession, on the door's thread (WebApiContext.h
// says how it reaches the window thread). It outlives the WebApi while a socket's session holds
// it; once stopped it answers nothing and pushes nothing.

#include "WebApiContext.h"
#include "WebCaller.h"
#include "WebRequest.h"
#include "WebRpcMessage.h"
#include "WebSessions.h"
#include "WebSocketGrant.h"
#include "WebSocketLink.h"
#include "WebWatch.h"

#include <QJsonObject>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

class ConsoleRights;
struct ConsoleGrant;
struct PendingLogin;
struct WebRpcState;
struct WebRoute;

class WebApiCore : public std::enable_shared_from_this<WebApiCore> {
public:
    using Reply = std::function<void(WebResponse)>;
    using RpcReply = std::function<void(QJsonObject)>;

    // Bounds of a socket's subscriptions.
    static constexpr size_t MAX_ITEMS_PER_CALL = 1000;
    static constexpr size_t MAX_ITEMS_PER_SOCKET = 2000;
    static constexpr size_t MAX_SUBSCRIPTIONS = 64;
    static constexpr std::chrono::milliseconds MIN_INTERVAL{20};
    static constexpr std::chrono::milliseconds DEFAULT_INTERVAL{100};
    static constexpr std::chrono::milliseconds MAX_INTERVAL{3600 * 1000};
    // Bytes waiting for a slow client past which pushes are held (merged, newest wins).
    static constexpr size_t MAX_QUEUED_BYTES = 256 * 1024;
    // How often idle sessions are looked for while there are sessions.
    static constexpr std::chrono::seconds IDLE_SWEEP{10};
    // WebSocket close codes of the API's own.
    static constexpr int CLOSE_SESSION_ENDED = 4001;
    static constexpr int CLOSE_TOKEN_REVOKED = 4003;

    explicit WebApiCore(WebApiContext context);
    ~WebApiCore();

    void Start();  // after construction, once shared
    void Stop();
    bool Running() const { return !m_stopped; }

    void Handle(const WebRequest& request, Reply reply);
    std::variant<WebSocketGrant, WebResponse> AdmitSocket(const WebRequest& upgrade);
    std::shared_ptr<WebRpcState> OpenSocket(const WebSocketGrant& grant, WebSocketLink link);
    void EndTokens(const std::vector<std::string>& names);

    void OnRpcText(const std::shared_ptr<WebRpcState>& socket, const std::string& text);
    void OnRpcClosed(const std::shared_ptr<WebRpcState>& socket);
    // A message from the socket's client: its web session's idle time starts afresh. False, with
    // the socket closed, when the session or token ended.
    bool UseSocket(const std::shared_ptr<WebRpcState>& socket);

private:
    using TimePoint = ConsoleClock::TimePoint;

    TimePoint Now() const { return m_context.guard->Clock().Now(); }
    // A task for the door's thread that runs only while the core is there and running.
    std::function<void()> OnDoor(std::function<void(WebApiCore&)> task);
    void Later(std::chrono::milliseconds delay, std::function<void(WebApiCore&)> task);

    void Login(const WebRequest& request, Reply reply);
    void LoginChecked(PendingLogin& pending, const std::optional<ConsoleGrant>& grant, Reply reply);
    void Logout(const WebCaller& caller, Reply reply);
    void Objects(const WebCaller& caller, Reply reply);
    void Value(const WebRequest& request, const WebRoute& route, const WebCaller& caller, Reply reply);
    // Runs `task` on the window thread with the caller's user as he stands now; a caller without
    // one gets `gone` back (and his session ends).
    using UserTask = std::function<void(const ConsoleUser&, const ConsoleRights&)>;
    void AsUser(const WebSocketGrant& grant, UserTask task, std::function<void()> gone);

    void EndSession(const std::string& id);
    void SweepIdle();
    void RefreshTokens();
    void CloseSockets(const std::function<bool(const WebRpcState&)>& which, int code, const std::string& reason);

    void RunCall(const std::shared_ptr<WebRpcState>& socket, const webrpc::Call& call, RpcReply done);
    void RpcValue(const std::shared_ptr<WebRpcState>& socket, const webrpc::Call& call, bool set, RpcReply done);
    void Subscribe(const std::shared_ptr<WebRpcState>& socket, const webrpc::Call& call, RpcReply done);
    void Unsubscribe(const std::shared_ptr<WebRpcState>& socket, const webrpc::Call& call, RpcReply done);
    void Subscribed(const std::shared_ptr<WebRpcState>& socket, int subscription, const WebWatch::Added& added);

    void Deliver(const WebWatch::Look& look);
    void Push(WebRpcState& socket, int subscription, const std::string& item, const std::string& value);
    void ArmPushes(const std::shared_ptr<WebRpcState>& socket);
    void FlushPushes(const std::shared_ptr<WebRpcState>& socket);
    void ArmPoll(TimePoint due);
    void PollNow();

    WebApiContext m_context;
    WebSessions m_sessions;
    std::shared_ptr<WebWatch> m_watch;  // used in window-thread tasks only
    std::vector<std::weak_ptr<WebRpcState>> m_sockets;
    std::multiset<TimePoint> m_pollTimers;  // when the poll timers set fire
    std::shared_ptr<void> m_setNotice;
    bool m_idleTimer = false;
    bool m_stopped = false;
};
