#pragma once
// Tests that need a network of their own run inside tests/netns_run.sh: a user and network
// namespace with the loopback up and the limited broadcast routed to it. Outside it they skip.

#include "CSettingsProfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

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

// A setting of the namespace's network (a file below /proc/sys/net) changed while the object
// lives; only inside a namespace of the test's own, where it reaches nothing else.
class NamespaceNetSetting {
public:
    NamespaceNetSetting(std::string file, const std::string& value) : m_file(std::move(file))
    {
        std::ifstream in(m_file);
        m_previous.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        m_set = Write(value);
    }
    ~NamespaceNetSetting()
    {
        if (m_set)
            Write(m_previous);
    }
    NamespaceNetSetting(const NamespaceNetSetting&) = delete;
    NamespaceNetSetting& operator=(const NamespaceNetSetting&) = delete;
    bool ok() const { return m_set; }

private:
    bool Write(const std::string& value) const
    {
        std::ofstream out(m_file);
        out << value;
        out.close();
        return bool(out);
    }
    std::string m_file;
    std::string m_previous;
    bool m_set = false;
};

// The building-automation channel's tests run inside tests/e2e/test_channel_netns.sh, where the
// loopback interface carries the multicast group; outside it they skip. Inside, the settings file
// names the loopback as the channel's interface.
inline bool InChannelNamespace() { return std::getenv("KELONET_MULTICAST_NETNS") != nullptr; }

#define SKIP_OUTSIDE_CHANNEL_NAMESPACE()                                                         \
    do {                                                                                         \
        if (!InChannelNamespace())                                                               \
            GTEST_SKIP() << "runs in a network namespace of its own: tests/e2e/test_channel_netns.sh"; \
    } while (0)

inline void UseLoopbackChannel(const std::string& settingsFile)
{
    CSettingsProfile::SetFile(settingsFile);
    CSettingsProfile::WriteString(CSettingsProfile::SECTION, "MulticastInterface", "127.0.0.1");
}
