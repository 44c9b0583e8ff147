// The station side of the namespace test (tests/e2e/test_udp_netns.sh): the service with its own
// port, group, adapters and address-change notifications, inside a network namespace; only the
// runner and the account check are fakes. The script drives it through files in a folder.
#include "CFakeCommandRunner.h"
#include "TestSupport.h"
#include "UdpServer.h"
#include "UdpTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

bool WaitForFile(const std::filesystem::path& path, std::chrono::seconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace

TEST(UdpNetnsStation, ServesInsideANetworkNamespace)
{
    const char* folder = std::getenv("KELONET_UDP_STATION");
    if (!folder)
        GTEST_SKIP() << "runs only inside the namespace test tests/e2e/test_udp_netns.sh";
    const std::filesystem::path dir(folder);
    TraceCollector traces;
    auto runner = std::make_shared<CFakeCommandRunner>();
    UdpServerContext context;
    context.version = "netns-station";
    context.runner = runner;
    context.loginChecker = std::make_shared<udptest::RecordingLoginChecker>("admin", "secret");
    UdpServerStart(&context);
    ASSERT_TRUE(pumpUntil([&] { return context.boundPort != 0; }, 10000));
    std::ofstream(dir / "ready").close();

    bool told = WaitForFile(dir / "stop", std::chrono::seconds(120));
    auto start = std::chrono::steady_clock::now();
    UdpServerStop(&context);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    std::ofstream commands(dir / "commands.txt");
    for (const auto& argv : runner->Commands()) {
        for (size_t i = 0; i < argv.size(); ++i)
            commands << (i ? " " : "") << argv[i];
        commands << "\n";
    }
    std::ofstream trace(dir / "trace.txt");
    for (const std::string& line : traces.lines())
        trace << line;
    EXPECT_TRUE(told) << "the script never asked the station to stop";
}
