#pragma once
// A main frame whose services listen on 127.0.0.1 with free ports and fake system access, in a
// fresh program folder with its own settings profile.

#include "../services/FakeLoginChecker.h"
#include "../services/UdpTestSupport.h"
#include "CDocumentHost.h"
#include "CFakeCommandRunner.h"
#include "CMainFrame.h"
#include "CRootWindow.h"
#include "RootWindowProc.h"
#include "CSettingsProfile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class MainFrameFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousProfile = CSettingsProfile::GetFile();
        CSettingsProfile::SetFile(folder.file("profile.ini"));
    }

    void TearDown() override
    {
        // The frame goes first, while the profile still points at this test's file.
        frame.reset();
        CSettingsProfile::SetFile(m_previousProfile);
    }

    CMainFrame& MakeFrame(bool embedded = false)
    {
        frame = std::make_unique<CMainFrame>(embedded, std::chrono::milliseconds(50));
        ConfigureServices(*frame);
        frame->SetVirtualScreenSize(QSize(1280, 1024));
        return *frame;
    }

    CMainFrame& CreateFrame(bool embedded = false)
    {
        CMainFrame& made = MakeFrame(embedded);
        EXPECT_EQ(made.OnCreate(), 0);
        return made;
    }

    void ConfigureServices(CMainFrame& target)
    {
        // Port 0 on each service asks the system for a free port, so tests can run side by side.
        TelnetContext& telnet = target.GetTelnetContext();
        telnet.address = "127.0.0.1";
        telnet.port = 0;
        UdpServerContext& udp = target.GetUdpContext();
        udp.bindAddress = "127.0.0.1";
        udp.port = 0;
        udp.group = "";
        udp.replyAddress = "127.0.0.1";
        udp.runner = runner;
        udp.loginChecker = logins;
        udp.adapters = std::make_shared<udptest::FakeNetworkAdapters>();
        udp.addressChanges = std::make_shared<udptest::FakeAddressChangeWatch>();
        FtpSettings& ftp = target.GetFtpContext().settings;
        ftp.port = 0;
        ftp.address = "127.0.0.1";
        ftp.rootFolder = folder.path();
        ftp.loginChecker = logins;
    }

    void WriteSettings(const std::string& lines) { folder.write("Kelo.INI", lines); }

    bool SettingsExist() const { return std::ifstream(folder.file("Kelo.INI")).good(); }

    // The lines of "Kelo.INI" without their line ends.
    std::vector<std::string> SettingsLines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(folder.read("Kelo.INI"));
        for (std::string line; std::getline(in, line);) {
            // Drops a trailing carriage return so CRLF files read like LF ones: "a=1\r" becomes
            // "a=1".
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    std::string SettingsValue(const std::string& keyword) const
    {
        // Matches only at the line's start, so "Port" finds "Port=21" and yields "21" but skips
        // "TelnetPort=23"; the first match wins, and "<missing>" means none matched.
        for (const std::string& line : SettingsLines())
            if (line.rfind(keyword + "=", 0) == 0)
                return line.substr(keyword.size() + 1);
        return "<missing>";
    }

    TempProgramFolder folder;
    TraceCollector trace;
    std::shared_ptr<CFakeCommandRunner> runner = std::make_shared<CFakeCommandRunner>();
    std::shared_ptr<FakeLoginChecker> logins = std::make_shared<FakeLoginChecker>();
    std::unique_ptr<CMainFrame> frame;

private:
    // The profile file in use before SetUp, restored by TearDown.
    std::string m_previousProfile;
};
