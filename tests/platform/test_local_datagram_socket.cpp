// Datagrams to another program's local socket never wait for it: a receiver that does not read,
// or none at all, loses them, counted, and the sender goes on. A hang here is the fault.
#include "CLocalDatagramSocket.h"
#include "CServiceNotifier.h"
#include "TestSupport.h"
#include "UniqueFd.h"
#include "UnreadSocket.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

TEST(LocalDatagramSocket, AReceiverThatDoesNotReadLosesDatagramsAndTheSenderGoesOn)
{
    TempProgramFolder folder;
    struct Case {
        const char* what;
        std::string address;
        bool bound;
    };
    const Case cases[] = {
        {"a path", folder.file("notify"), true},
        {"an abstract name", "@kelonet-test-" + std::to_string(getpid()), true},
        {"nothing at the path", folder.file("absent"), false},
    };
    constexpr int SENT = 200;  // far more than a receiver's queue holds
    for (const Case& c : cases) {
        const UniqueFd receiver = c.bound ? UnreadSocket(c.address) : UniqueFd();
        ASSERT_EQ(receiver.IsOpen(), c.bound) << c.what;
        CLocalDatagramSocket sender(c.address);
        int taken = 0;
        for (int i = 0; i < SENT; ++i)
            taken += sender.Send("WATCHDOG=" + std::to_string(i)) ? 1 : 0;
        EXPECT_EQ(sender.Dropped(), uint64_t(SENT - taken)) << c.what;
        EXPECT_GT(sender.Dropped(), 0u) << c.what;
        if (c.bound) {
            EXPECT_GT(taken, 0) << c.what;
            EXPECT_EQ(ReceiveWaiting(receiver.Get()), "WATCHDOG=0") << c.what;  // what was taken, in order
            EXPECT_EQ(ReceiveWaiting(receiver.Get()), "WATCHDOG=1") << c.what;
        }
    }
}

// The notifier the program makes from its environment, at a manager's socket whose queue is
// already full: its messages are dropped, none waits.
TEST(LocalDatagramSocket, TheServiceNotifierNeverWaitsForAFullManagerSocket)
{
    TempProgramFolder folder;
    const std::string address = folder.file("notify");
    const UniqueFd manager = UnreadSocket(address);
    ASSERT_TRUE(manager.IsOpen());
    CLocalDatagramSocket filler(address);
    while (filler.Dropped() == 0)
        filler.Send("filler");
    setenv("NOTIFY_SOCKET", address.c_str(), 1);
    setenv("WATCHDOG_USEC", "2000000", 1);
    setenv("WATCHDOG_PID", std::to_string(getpid()).c_str(), 1);
    const auto notifier = CServiceNotifier::FromEnvironment();
    unsetenv("NOTIFY_SOCKET");
    unsetenv("WATCHDOG_USEC");
    unsetenv("WATCHDOG_PID");
    ASSERT_TRUE(notifier->IsActive());
    notifier->Ready();
    notifier->Status("project Demo.pn");
    for (int i = 0; i < 20; ++i)
        notifier->Tick();
    notifier->Stopping();
    EXPECT_EQ(ReceiveWaiting(manager.Get()), "filler");
}

}  // namespace
