#pragma once
// Tests that need a network of their own run inside tests/netns_run.sh: a user and network
// namespace with the loopback up and the limited broadcast routed to it. Outside it they skip.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

inline bool InNetworkNamespace()
{
    const char* inside = std::getenv("KELONET_NETNS");
    return inside && std::strcmp(inside, "1") == 0;
}

#define SKIP_OUTSIDE_NETWORK_NAMESPACE()                                                         \
    do {                                                                                         \
        if (!InNetworkNamespace())                                                               \
            GTEST_SKIP() << "runs inside its own network namespace (tests/netns_run.sh)";        \
    } while (0)
