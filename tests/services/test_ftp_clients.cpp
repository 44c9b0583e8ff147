// The FTP server with real clients: Python's ftplib and curl, both in active mode.
#include "FtpServerFixture.h"
#include "TestSupport.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// exitCode stays -1 when popen fails or the command does not exit normally.
struct CommandResult {
    int exitCode = -1;
    std::string output;
};

// Runs a command line of the test's own making (no outside text in it).
CommandResult RunCommand(const std::string& commandLine)
{
    CommandResult result;
    // "2>&1" merges the command's error output into output, so failed assertions print the
    // client's messages.
    FILE* pipe = ::popen((commandLine + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    int status = ::pclose(pipe);
    // A command ended by a signal reports -1, not a status.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool HaveProgram(const std::string& name)
{
    // The shell's "command -v" exits 0 only when it finds the name.
    return RunCommand("command -v " + name).exitCode == 0;
}

TEST_F(FtpServerTest, PythonFtplibSession)
{
    // The system's interpreter where there is one: wrappers in PATH can be slow to start.
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    if (!HaveProgram(python))
        GTEST_SKIP() << "python3 is not installed";
    const std::string script = std::string(KELONET_SOURCE_DIR) + "/tests/services/ftp_client_session.py";
    // The script takes the port, user and password as arguments and must print exactly "ok\n". The
    // test expects no "upload" to be left in the root afterwards.
    CommandResult result = RunCommand(python + " '" + script + "' " + std::to_string(port()) + " admin secret");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, "ok\n");
    EXPECT_FALSE(std::filesystem::exists(m_root.file("upload")));
}

// SetUp skips before the base SetUp runs, so without curl no server is started.
class FtpCurlTest : public FtpServerTest {
protected:
    void SetUp() override
    {
        if (!HaveProgram("curl"))
            GTEST_SKIP() << "curl is not installed";
        FtpServerTest::SetUp();
    }

    CommandResult curl(const std::string& arguments)
    {
        return RunCommand("curl -sS --max-time 20 --ftp-port 127.0.0.1 " + arguments);
    }

    std::string url(const std::string& path) const
    {
        return "ftp://127.0.0.1:" + std::to_string(port()) + path;
    }
};

TEST_F(FtpCurlTest, ListsAndFetches)
{
    const std::string content = ftptest::BinaryContent(777777);
    m_root.write("data/file.bin", content);
    ftptest::TempFolder local;

    CommandResult names = curl("--list-only -u admin:secret " + url("/data/"));
    EXPECT_EQ(names.exitCode, 0) << names.output;
    // curl turns the ASCII line ends into local ones.
    std::string shown = names.output;
    shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
    // The listing must hold exactly the two names, once the carriage returns are removed.
    EXPECT_EQ(shown, "file.bin\nsub\n");

    CommandResult list = curl("-u admin:secret " + url("/data/"));
    EXPECT_EQ(list.exitCode, 0) << list.output;
    // In the long listing the size is followed by blanks, and a directory shows drwxrwxrwx.
    EXPECT_NE(list.output.find(" 777777     "), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("drwxrwxrwx"), std::string::npos) << list.output;

    CommandResult fetch = curl("-u admin:secret -o '" + local.file("got.bin") + "' " + url("/data/file.bin"));
    EXPECT_EQ(fetch.exitCode, 0) << fetch.output;
    // An exact byte match shows the binary file was not altered on the way.
    EXPECT_EQ(local.read("got.bin"), content);
}

TEST_F(FtpCurlTest, RefusesWrongPasswordAndTraversal)
{
    ftptest::TempFolder local;
    // 67: the login was denied.
    CommandResult wrong = curl("-u admin:nope " + url("/data/"));
    EXPECT_EQ(wrong.exitCode, 67) << wrong.output;

    // --path-as-is sends the dots to the server unchanged: CWD .., CWD .., CWD etc.
    CommandResult escape = curl("--path-as-is -u admin:secret -o '" + local.file("passwd") + "' "
                                + url("/../../etc/passwd"));
    EXPECT_NE(escape.exitCode, 0) << escape.output;
    // curl may create the output file before it fails, so an empty file still counts as no escape.
    EXPECT_FALSE(local.exists("passwd") && !local.read("passwd").empty());

    // A link inside the root that points at "/": fetching through it must fail as the dotted path
    // did.
    std::filesystem::create_directory_symlink("/", m_root.file("slash"));
    CommandResult viaLink = curl("-u admin:secret -o '" + local.file("passwd2") + "' " + url("/slash/etc/passwd"));
    EXPECT_NE(viaLink.exitCode, 0) << viaLink.output;
    EXPECT_FALSE(local.exists("passwd2") && !local.read("passwd2").empty());
}

} // namespace
