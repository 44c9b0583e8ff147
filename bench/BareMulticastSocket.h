#pragma once
// A bound's receiving socket for the multicast channels, made with the bare socket calls: bound
// to `port`, joined to `group` on `interface`, its own datagrams not looped back. -1 when the
// socket can not be made; a failed bind is printed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstdio>

inline int BareMulticastSocket(uint16_t port, const char* group, const char* interface)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const unsigned char loop = 0;
    setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        std::perror("bind");
    ip_mreq membership{};
    inet_pton(AF_INET, group, &membership.imr_multiaddr);
    inet_pton(AF_INET, interface, &membership.imr_interface);
    setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership);
    return fd;
}
