#pragma once
// A running FTP server on 127.0.0.1 (a free port) serving a throw-away folder, with the account
// admin/secret. The guard's clock moves a minute on at each refusal's delay, so refusals cost no
// time and tests of other things never use up the address's guesses.

#include "FakeLoginChecker.h"
#include "FtpServer.h"
#include "FtpTestSupport.h"
#include "LatchedClock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

class FtpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_root.file("data/sub"));
        m_checker->add("admin", "secret");
        FtpSettings& settings = m_context.settings;
        settings.address = "127.0.0.1";
        settings.port = 0;
        settings.rootFolder = m_root.path();
        settings.loginChecker = m_checker;
        m_clock->StepEachPause(PasswordDoorGuard::WINDOW);
        settings.guard = m_guard;
        settings.connectTimeout = std::chrono::milliseconds(2000);
        configure(settings);
        ASSERT_EQ(FtpServerStart(&m_context), 1);
        ASSERT_NE(m_context.listeningPort, 0);
    }

    virtual void configure(FtpSettings&) {}

    uint16_t port() const { return m_context.listeningPort; }

    // A client past the greeting, not logged in.
    std::unique_ptr<ftptest::FtpTestClient> connected()
    {
        auto client = std::make_unique<ftptest::FtpTestClient>();
        EXPECT_TRUE(client->connect(port()));
        EXPECT_EQ(client->readReply(), "220 FtpSvr\r\n");
        return client;
    }

    std::unique_ptr<ftptest::FtpTestClient> loggedIn()
    {
        auto client = connected();
        EXPECT_EQ(client->command("USER admin"), "331 Password required for admin.");
        EXPECT_EQ(client->command("PASS secret"), "230 User admin logged in.");
        return client;
    }

    ftptest::TempFolder m_root;
    std::shared_ptr<FakeLoginChecker> m_checker = std::make_shared<FakeLoginChecker>();
    std::shared_ptr<LatchedClock> m_clock = std::make_shared<LatchedClock>();
    std::shared_ptr<PasswordDoorGuard> m_guard = std::make_shared<PasswordDoorGuard>(m_clock);
    FtpServerContext m_context;
};
