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

// Waits until the script has made the file: it is told to go on.
void WaitForFile(const std::filesystem::path& path)
{
    while (!std::filesystem::exists(path))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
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
    ASSERT_TRUE(pumpUntil([&] { return context.boundPort != 0; }));
    std::ofstream(dir / "ready").close();

    WaitForFile(dir / "stop");
    UdpServerStop(&context);

    std::ofstream commands(dir / "commands.txt");
    for (const auto& argv : runner->Commands()) {
        for (size_t i = 0; i < argv.size(); ++i)
            commands << (i ? " " : "") << argv[i];
        commands << "\n";
    }
    std::ofstream trace(dir / "trace.txt");
    for (const std::string& line : traces.lines())
        trace << line;
}
