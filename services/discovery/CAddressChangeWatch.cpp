/*
 * Watches the kernel's IPv4 address messages on a non-blocking netlink socket. Open binds it to
 * the address group, and each Wait first drains what is already queued. Wait then polls that
 * socket together with a cancel descriptor until an address message, the deadline or the cancel.
 * Close drops the socket, and Wait then returns -1 until Open runs again.
 */
#include "CAddressChangeWatch.h"
#include "CSocket.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>

namespace {

class CNetlinkAddressWatch : public CAddressChangeWatch {
public:
    bool Open() override
    {
        // Reopening replaces any earlier socket, so messages queued on it are lost.
        Close();
        // Non-blocking, so DrainChanges can read until the queue is empty without hanging.
        CSocket netlink(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE));
        if (!netlink.IsOpen())
            return false;
        sockaddr_nl local{};
        local.nl_family = AF_NETLINK;
        local.nl_groups = RTMGRP_IPV4_IFADDR;
        if (::bind(netlink.Fd(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
            return false;
        m_socket = std::move(netlink);
        return true;
    }

    int Wait(int timeoutMs, int cancelFd) override
    {
        if (!m_socket.IsOpen())
            return -1;
        using Clock = std::chrono::steady_clock;
        // One deadline for the whole call, so loops woken by other messages or EINTR do not
        // stretch it. With timeoutMs 0 the queue is drained once, left is 0 and the result is 0.
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            // Draining before the first poll counts changes queued since Open or the last Wait.
            if (DrainChanges())
                return 1;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return 0;
            pollfd fds[2] = {{m_socket.Fd(), POLLIN, 0}, {cancelFd, POLLIN, 0}};
            int r = ::poll(fds, 2, int(left));
            if (r < 0 && errno != EINTR)
                return -1;
            // A hang-up or error on cancelFd ends the wait as its readability does.
            if (r > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
                return -1;
        }
    }

    void Close() override { m_socket.Close(); }

private:
    // Reads every pending message; true when one of them was an address change. An overrun of
    // the socket's buffer means changes were lost, which is a change too.
    bool DrainChanges()
    {
        bool changed = false;
        alignas(nlmsghdr) char buffer[8192];
        for (;;) {
            ssize_t n = ::recv(m_socket.Fd(), buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            // ENOBUFS reports a queue overrun; reading goes on to empty what is left.
            if (n < 0 && errno == ENOBUFS) {
                changed = true;
                continue;
            }
            // An empty queue (EAGAIN) or any other error ends the drain with what was seen so far.
            if (n <= 0)
                return changed;
            int length = int(n);
            // Every message in the datagram is checked, so one address message among route
            // messages still counts.
            for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, length); h = NLMSG_NEXT(h, length))
                changed |= h->nlmsg_type == RTM_NEWADDR || h->nlmsg_type == RTM_DELADDR;
        }
    }

    CSocket m_socket;
};

}  // namespace

std::unique_ptr<CAddressChangeWatch> CreateAddressChangeWatch()
{
    return std::make_unique<CNetlinkAddressWatch>();
}
