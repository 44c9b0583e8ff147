#include "network/CXPortWorker.h"

#include "basalt.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <optional>
#include <utility>

namespace {

constexpr size_t kReceiveSize = 4096;

}  // namespace

CXPortWorker::CXPortWorker(uint16_t port, CAddressLookup::Resolve resolve)
    : m_port(port), m_resolve(std::move(resolve)), m_worker(a_GetTickCount)
{
}

CXPortWorker::~CXPortWorker() { Stop(); }

// ---- the control's side -----------------------------------------------------------------------

void CXPortWorker::Start(const std::string& host)
{
    Stop();
    SetHost(host);
    m_requests.fetch_and(uint8_t(~(RequestStop | RequestReconnect)));
    m_socket.Reset();
    m_pending = false;
    m_silent = 0;
    m_running = true;
    m_worker.Start([this] { Run(); });
}

void CXPortWorker::Stop() { m_worker.Stop(); }

bool CXPortWorker::Running() const { return m_running.load() && !m_worker.StopRequested(); }

void CXPortWorker::SetHost(const std::string& host)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_host = host;
}

std::string CXPortWorker::Host() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_host;
}

void CXPortWorker::PrepareSet(uint32_t states)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_setCommand = {XPORTCOMMAND::kSet, kPinMask, states & kPinMask};
}

void CXPortWorker::Raise(Request request)
{
    m_requests.fetch_or(request);
    if (request & RequestStop)
        m_worker.RequestStop();
    m_worker.Wake();
}

XPORTREPLY CXPortWorker::LastReply() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastReply;
}

// ---- the worker thread ----------------------------------------------------------------------

void CXPortWorker::Run()
{
    do {
        if (m_socket.IsOpen())
            ReceiveOrCountSilence();
        else
            ConnectOrPause();
    } while (HandleRequests());
    m_connected = false;
    m_socket.Reset();
    RaiseChange(ChangeLink);
    m_running = false;
}

// Waits out the rest of the current second for data. A wake for a request leaves the second
// running, so requests do not stretch the silence that drops the connection.
void CXPortWorker::ReceiveOrCountSilence()
{
    const uint32_t passed = a_GetTickCount() - m_slotStart;
    switch (m_worker.WaitFor(m_socket.Get(), POLLIN, passed >= kDataWaitMs ? 0 : kDataWaitMs - passed)) {
    case CDeviceWorker::Result::Failed:
        TRACE("select() call\n");
        Drop();
        return;
    case CDeviceWorker::Result::Woken:
    case CDeviceWorker::Result::Stopped:
        return;
    case CDeviceWorker::Result::TimedOut:
        m_slotStart = a_GetTickCount();
        if (++m_silent >= kSilentWaits)
            Drop();
        return;
    case CDeviceWorker::Result::Ready:
        break;
    }
    uint8_t block[kReceiveSize];
    const ssize_t received = recv(m_socket.Get(), block, sizeof block, 0);
    if (received < 0) {
        if (errno == EINTR || errno == EAGAIN)
            return;
        TRACE("Windows Sockets error %d: Couldn't read on socket\n", errno);
        Drop();
    } else if (received == 0) {
        TRACE("recv %ld\n", 0L);
        Drop();
    } else {
        m_silent = 0;
        m_slotStart = a_GetTickCount();
        m_pending = false;
        TakeBlock(block, size_t(received));
    }
}

// Only the block's first reply counts; a block that starts with anything else is ignored.
void CXPortWorker::TakeBlock(const uint8_t* data, size_t size)
{
    const std::optional<XPORTREPLY> reply = XPORTREPLY::FromBlock(data, size);
    if (!reply)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastReply = *reply;
    }
    RaiseChange(ChangePins);
}

// A failed attempt waits a second before the next one; a stop or a new host ends the wait.
void CXPortWorker::ConnectOrPause()
{
    if (m_worker.StopRequested())
        return;
    m_socket = ConnectXPort(Host());
    const bool connected = m_socket.IsOpen();
    if (connected) {
        m_connected = true;
        m_pending = false;
        m_silent = 0;
        RaiseChange(ChangeLink);
    }
    const uint32_t pause = connected ? kAfterConnectMs : kRetryPauseMs;
    const uint32_t start = a_GetTickCount();
    for (uint32_t passed = 0; passed < pause && !BrokenOff();
         passed = a_GetTickCount() - start) {
        if (m_worker.Pause(pause - passed) == CDeviceWorker::Result::TimedOut)
            break;
    }
    m_slotStart = a_GetTickCount();
}

bool CXPortWorker::HandleRequests()
{
    if (Requested(RequestReconnect)) {
        Clear(RequestReconnect);
        if (m_socket.IsOpen())
            Drop();
    }
    // One command on the wire at a time: a request waits while an answer is due.
    if (Requested(RequestSet) && !m_pending) {
        Clear(RequestSet);
        XPORTCOMMAND command;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            command = m_setCommand;
        }
        SendCommand(command);
    }
    if (Requested(RequestGet) && !m_pending) {
        Clear(RequestGet);
        SendCommand({XPORTCOMMAND::kGet, 0, 0});
    }
    return !m_worker.StopRequested();
}

// The socket stays non-blocking: a module that does not read holds the worker only for the send
// wait, and a stop or a new host ends that wait at once.
bool CXPortWorker::SendCommand(const XPORTCOMMAND& command)
{
    if (!m_socket.IsOpen())
        return false;
    m_pending = true;
    const auto bytes = command.Bytes();
    size_t sent = 0;
    bool stalled = false;
    while (sent < bytes.size()) {
        const ssize_t n = send(m_socket.Get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        const int error = n < 0 ? errno : 0;
        if (n > 0)
            sent += size_t(n);
        else if (error == EINTR || (error == EAGAIN && WaitForRoom()))
            continue;
        else {
            stalled = error == EAGAIN && !BrokenOff();
            break;
        }
    }
    if (sent == bytes.size())
        return true;
    TRACE("send!\n");
    // A module that takes no command, or a command cut off on the wire, leaves the two out of
    // step: the connection starts afresh.
    if (stalled || sent > 0)
        Drop();
    return false;
}

bool CXPortWorker::WaitForRoom()
{
    return WaitOn(m_socket.Get(), POLLOUT, kSendWaitMs) == CDeviceWorker::Result::Ready;
}

UniqueFd CXPortWorker::ConnectXPort(const std::string& host)
{
    if (host.empty())
        return {};
    // A dotted address is there at once; a name's lookup lasts as the resolver lets it, unless a
    // stop or a new host breaks it off.
    const CAddressLookup lookup(host, m_resolve);
    if (!lookup.Done() && (!WaitUnlessBrokenOff(lookup.Fd(), POLLIN) || !lookup.Done()))
        return {};
    const HostAddresses found = lookup.Result();
    if (found.addresses.empty())
        return {};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    address.sin_addr = found.addresses.front();
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.IsOpen())
        return {};
    if (connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // The attempt lasts as the system lets it, unless a stop or a new host breaks it off.
        if (errno != EINPROGRESS || !WaitUnlessBrokenOff(socket.Get(), POLLOUT))
            return {};
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return {};
    }
    return socket;
}

// Readiness and failure both end the wait; the caller looks at what it waited for.
bool CXPortWorker::WaitUnlessBrokenOff(int fd, short events)
{
    const CDeviceWorker::Result result = WaitOn(fd, events, CDeviceWorker::kForever);
    return result != CDeviceWorker::Result::Stopped && result != CDeviceWorker::Result::Woken;
}

CDeviceWorker::Result CXPortWorker::WaitOn(int fd, short events, uint32_t ms)
{
    const uint32_t start = a_GetTickCount();
    for (uint32_t passed = 0; ms == CDeviceWorker::kForever || passed <= ms; passed = a_GetTickCount() - start) {
        const CDeviceWorker::Result result =
            m_worker.WaitFor(fd, events, ms == CDeviceWorker::kForever ? ms : ms - passed);
        if (result != CDeviceWorker::Result::Woken || BrokenOff())
            return result;
    }
    return CDeviceWorker::Result::TimedOut;
}

// The control stops drawing the pins before the module sees the connection go.
void CXPortWorker::Drop()
{
    m_connected = false;
    m_socket.Reset();
    RaiseChange(ChangeLink);
}
