// FTP transfers over active data connections: byte-exact downloads and uploads, listings, the
// served folder's bounds, failed transfers, vanished clients and the stop during a transfer.
#include "FtpConnectionRegistry.h"
#include "FtpDataConnection.h"
#include "FtpServerFixture.h"
#include "FtpService.h"
#include "TestSupport.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>

namespace {

namespace fs = std::filesystem;
using ftptest::DataListener;
using ftptest::FtpTestClient;

// Runs a transfer command: PORT, the command, the 150 reply; the data connection is returned.
CSocket StartTransfer(FtpTestClient& client, const DataListener& listener, const std::string& command,
                      std::string& reply150)
{
    // A PORT is given before each transfer, since each transfer gets its own listener.
    EXPECT_EQ(client.command(listener.portCommand()), "200 PORT command successful.");
    reply150 = client.command(command);
    // On any reply other than 150, no data connection is awaited and an unopened socket is
    // returned, so callers check IsOpen.
    if (reply150.rfind("150 ", 0) != 0)
        return {};
    return listener.accept();
}

// Waits until the server has written `size` bytes of an upload into `path`.
bool UploadReaches(const std::string& path, uintmax_t size)
{
    // With an error_code, a missing file reports the largest uintmax_t instead of throwing, so the
    // wait simply goes on until the server has created the file and written every byte.
    return pumpUntil([&] {
        std::error_code error;
        return fs::file_size(path, error) == size;
    });
}

// Reads the data connection until the server closes it; the 226 that follows is left on the
// control connection for the caller.
std::string Download(FtpTestClient& client, const std::string& file, std::string& reply150)
{
    DataListener listener;
    CSocket data = StartTransfer(client, listener, "RETR " + file, reply150);
    return ftptest::ReadAll(data);
}

TEST_F(FtpServerTest, DownloadsAreByteExact)
{
    // The sizes range from an empty file through small neighbouring pairs to 48 << 20, which is
    // 50331648 bytes.
    const size_t sizes[] = {0, 1, 259, 260, 520, 521, 300000, size_t(48) << 20};
    auto client = loggedIn();
    for (size_t size : sizes) {
        const std::string content = ftptest::BinaryContent(size);
        // Each round overwrites the same file, so each download must reflect only the content
        // written in that round.
        m_root.write("data/file.bin", content);
        std::string reply;
        EXPECT_EQ(Download(*client, "data/file.bin", reply), content) << size;
        // The reply names the file with backslashes and gives its size, for example "(0 bytes)"
        // for the empty file.
        EXPECT_EQ(reply, "150 Opening BINARY mode data connection for \\data\\file.bin(" + std::to_string(size)
                             + " bytes).");
        EXPECT_EQ(client->readReply(), "226 Transfer complete.\r\n") << size;
    }
    // ASCII type changes only the word: the bytes go as they are.
    m_root.write("text.txt", "one\r\ntwo\nthree\r");
    EXPECT_EQ(client->command("TYPE A"), "200 Type set to A");
    std::string reply;
    EXPECT_EQ(Download(*client, "/text.txt", reply), "one\r\ntwo\nthree\r");
    // The 15 bytes are "one\r\n" (5), "two\n" (4) and "three\r" (6), the same count as in binary
    // mode.
    EXPECT_EQ(reply, "150 Opening ASCII mode data connection for \\text.txt(15 bytes).");
    EXPECT_EQ(client->readReply(), "226 Transfer complete.\r\n");
}

// A download sends the rest of the open file from where its offset stands, to the last byte.
TEST(FtpDataConnection, SendsTheRestOfAFileFromItsOffset)
{
    ftptest::TempFolder folder;
    const std::string content = ftptest::BinaryContent(size_t(3) << 20);
    folder.write("file.bin", content);
    // The offsets run from 0 to content.size(), where substr gives "" and nothing is expected on
    // the wire.
    for (size_t offset : {size_t(0), size_t(1), size_t(123457), content.size() - 1, content.size()}) {
        std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(folder.file("file.bin").c_str(), "rb"), &fclose);
        ASSERT_TRUE(file);
        // The offset is set on the descriptor, which SendFile receives; nothing is read through
        // the FILE, so no buffered data lies ahead of it.
        ASSERT_EQ(::lseek(fileno(file.get()), off_t(offset), SEEK_SET), off_t(offset));
        CFtpConnectionRegistry registry;
        CFtpDataConnection data(registry, std::chrono::seconds(5));
        DataListener listener;
        ASSERT_EQ(data.Connect(listener.address(), std::chrono::seconds(5)), FtpConnectResult::Connected);
        CSocket peer = listener.accept();
        // SendFile runs on its own thread while this one reads, since megabytes sent with no
        // reader would fill the socket buffers; Close after the send ends the stream that ReadAll
        // waits for.
        auto sent = std::async(std::launch::async, [&] {
            FtpTransferResult result = data.SendFile(fileno(file.get()));
            data.Close();
            return result;
        });
        EXPECT_EQ(ftptest::ReadAll(peer), content.substr(offset)) << offset;
        // get() waits for the send's thread, so the result is checked only after the peer has seen
        // the stream end.
        EXPECT_EQ(sent.get(), FtpTransferResult::Complete) << offset;
    }
}

TEST_F(FtpServerTest, UploadsAreByteExact)
{
    auto client = loggedIn();
    EXPECT_EQ(client->command("CWD data"), "250 CWD command successful.");
    const size_t sizes[] = {0, 520, 1000003};
    for (size_t size : sizes) {
        const std::string content = ftptest::BinaryContent(size);
        DataListener listener;
        std::string reply;
        CSocket data = StartTransfer(*client, listener, "STOR up.bin", reply);
        // Unlike RETR, the STOR reply gives no byte count.
        EXPECT_EQ(reply, "150 Opening BINARY mode data connection for \\data\\up.bin.");
        ASSERT_TRUE(data.IsOpen());
        EXPECT_TRUE(data.SendAll(content));
        // Closing the data connection marks the end of the upload; the server sends 226 only after
        // that.
        data.Close();
        EXPECT_EQ(client->readReply(), "226 Transfer complete.\r\n");
        EXPECT_EQ(m_root.read("data/up.bin"), content) << size;
    }
    // An existing file is overwritten, not appended to.
    EXPECT_EQ(client->command("TYPE A"), "200 Type set to A");
    DataListener listener;
    std::string reply;
    CSocket data = StartTransfer(*client, listener, "STOR up.bin", reply);
    EXPECT_EQ(reply, "150 Opening ASCII mode data connection for \\data\\up.bin.");
    data.SendAll("a\r\nb");
    data.Close();
    EXPECT_EQ(client->readReply(), "226 Transfer complete.\r\n");
    EXPECT_EQ(m_root.read("data/up.bin"), "a\r\nb");
}

TEST_F(FtpServerTest, ListingsAreBuiltInMemory)
{
    m_root.write("a.txt", "12345");
    m_root.write("old.EXE", "x");
    m_root.write("locked.txt", "ro");
    ::chmod(m_root.file("locked.txt").c_str(), 0444);
    // The file is dated three years back so the long listing shows its year instead of a time.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 3);
    fs::last_write_time(m_root.file("old.EXE"), old);
    // One link leads outside the root (/etc) and one stays inside (a.txt).
    fs::create_symlink("/etc", m_root.file("etclink"));
    fs::create_symlink("a.txt", m_root.file("alias.txt"));

    auto client = loggedIn();
    DataListener names;
    std::string reply;
    CSocket data = StartTransfer(*client, names, "NLST", reply);
    const std::string nlst = ftptest::ReadAll(data);
    // The link that leads outside is left out.
    EXPECT_EQ(nlst, "a.txt\r\nalias.txt\r\ndata\r\nlocked.txt\r\nold.EXE\r\n");
    EXPECT_EQ(reply.rfind("150 Opening ASCII mode data connection for \\TEMP\\", 0), 0u) << reply;
    EXPECT_NE(reply.find(".FTP(" + std::to_string(nlst.size()) + " bytes)."), std::string::npos) << reply;
    EXPECT_EQ(client->readReply(), "226 Transfer complete.\r\n");

    DataListener longForm;
    data = StartTransfer(*client, longForm, "LIST -la", reply);
    const std::string list = ftptest::ReadAll(data);
    EXPECT_EQ(client->readReply(), "226 Transfer complete.\r\n");
    std::vector<std::string> lines;
    // The listing is split at each CRLF; any text after the last CRLF would be dropped.
    for (size_t start = 0, end; (end = list.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(list.substr(start, end - start));
    // Five lines means the link to /etc is left out here as well, in the same order as NLST:
    // a.txt, alias.txt, data, locked.txt, old.EXE.
    ASSERT_EQ(lines.size(), 5u) << list;
    EXPECT_EQ(lines[0].rfind("-rw-rw-rw-   1 owner    group      5          ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - 6), " a.txt");
    // The alias shows size 5, the size of its target a.txt.
    EXPECT_EQ(lines[1].rfind("-rw-rw-rw-   1 owner    group      5          ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("drwxrwxrwx", 0), 0u) << lines[2];
    // A file without write permission lists as r--r--r--, and the .EXE file lists with execute
    // bits set.
    EXPECT_EQ(lines[3].rfind("-r--r--r--", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4].rfind("-rwxrwxrwx", 0), 0u) << lines[4];
    // A file written this year shows hour and minute, an older one its year.
    EXPECT_NE(lines[0].find(':'), std::string::npos) << lines[0];
    EXPECT_EQ(lines[4].find(':'), std::string::npos) << lines[4];
}

TEST_F(FtpServerTest, SizesBeyondFourGigabytesAreUnsigned)
{
    {
        // The temporary ofstream creates an empty file and closes it at the end of the statement.
        std::ofstream(m_root.file("big.img"));
    }
    // 5368709120 bytes is 5 × 2^30, above 2^32 = 4294967296, so a 32-bit count would show a wrong
    // size.
    fs::resize_file(m_root.file("big.img"), 5368709120ULL); // sparse
    auto client = loggedIn();
    DataListener listener;
    std::string reply;
    CSocket data = StartTransfer(*client, listener, "RETR big.img", reply);
    EXPECT_EQ(reply, "150 Opening BINARY mode data connection for \\big.img(5368709120 bytes).");
    // The client gives up at once: the transfer failed, and the reply says so.
    ftptest::Abort(data);
    EXPECT_EQ(client->readReply(), "426 Connection closed; transfer aborted.\r\n");

    DataListener list;
    data = StartTransfer(*client, list, "LIST", reply);
    // LIST shows the same full size, with a space on each side.
    EXPECT_NE(ftptest::ReadAll(data).find(" 5368709120 "), std::string::npos);
    EXPECT_EQ(client->readReply(), "226 Transfer complete.\r\n");
}

TEST_F(FtpServerTest, FailedUploadIsNeverReportedComplete)
{
    auto client = loggedIn();
    DataListener listener;
    std::string reply;
    CSocket data = StartTransfer(*client, listener, "STOR broken.bin", reply);
    ASSERT_TRUE(data.IsOpen());
    data.SendAll(ftptest::BinaryContent(100000));
    // Everything sent is stored, and the server waits for more when the client gives up.
    ASSERT_TRUE(UploadReaches(m_root.file("broken.bin"), 100000));
    ftptest::Abort(data);
    EXPECT_EQ(client->readReply(), "426 Connection closed; transfer aborted.\r\n");
}

TEST_F(FtpServerTest, TraversalReadsNothingOutsideTheRoot)
{
    ftptest::TempFolder outside;
    outside.write("secret.txt", "secret");
    fs::create_directory_symlink("/", m_root.file("slash"));
    fs::create_directory_symlink(outside.path(), m_root.file("out"));
    fs::create_symlink(outside.file("secret.txt"), m_root.file("secretlink"));
    fs::create_symlink(outside.file("target.txt"), m_root.file("uplink"));
    outside.write("target.txt", "unchanged");

    auto client = loggedIn();
    // The paths climb out with relative, absolute and backslashed ".." steps, and go out through a
    // directory link and a file link.
    const char* reads[] = {"../../etc/passwd", "/../etc/passwd", "..\\..\\etc\\passwd", "slash/etc/passwd",
                           "a/../../../etc/passwd", "out/secret.txt", "secretlink"};
    for (const char* path : reads) {
        DataListener listener;
        EXPECT_EQ(client->command(listener.portCommand()), "200 PORT command successful.");
        EXPECT_EQ(client->command(std::string("RETR ") + path).substr(0, 4), "550 ") << path;
        // No data connection may be opened for a refused read.
        EXPECT_FALSE(listener.accept(20).IsOpen()) << path;
    }
    const char* folders[] = {"slash", "out", "/slash/etc", "secretlink"};
    for (const char* path : folders)
        EXPECT_EQ(client->command(std::string("CWD ") + path), std::string("550 ") + path
                                                                   + ": can't find the directory.");
    // The refused CWDs leave the current directory at the root.
    EXPECT_EQ(client->command("PWD"), "257 \"/\" is current directory.");

    // Nothing outside is written, created or removed.
    const char* writes[] = {"STOR out/new.txt", "STOR uplink", "STOR slash/tmp/kelo-ftp-escape", "XMKD out/dir",
                            "DELE out/secret.txt", "DELE ../../etc/passwd", "XRMD slash/tmp"};
    for (const char* line : writes) {
        DataListener listener;
        client->command(listener.portCommand());
        EXPECT_EQ(client->command(line).substr(0, 4), "550 ") << line;
        EXPECT_FALSE(listener.accept(20).IsOpen()) << line;
    }
    EXPECT_EQ(outside.read("secret.txt"), "secret");
    EXPECT_EQ(outside.read("target.txt"), "unchanged");
    EXPECT_FALSE(outside.exists("new.txt"));
    EXPECT_FALSE(outside.exists("dir"));
    // The escape through the "slash" link would have created this file at /tmp if it had worked.
    EXPECT_FALSE(fs::exists("/tmp/kelo-ftp-escape"));

    // A link that stays inside works; deleting it removes the link, not its target.
    m_root.write("data/real.txt", "inner");
    // A relative link whose target stays inside the root.
    fs::create_symlink("data/real.txt", m_root.file("inner.txt"));
    std::string reply;
    EXPECT_EQ(Download(*client, "inner.txt", reply), "inner");
    EXPECT_EQ(client->readReply(), "226 Transfer complete.\r\n");
    EXPECT_EQ(client->command("DELE inner.txt"), "250 DELE command successful.");
    EXPECT_EQ(m_root.read("data/real.txt"), "inner");
}

TEST_F(FtpServerTest, SpecialFilesAreNotOpened)
{
    ASSERT_EQ(::mkfifo(m_root.file("pipe").c_str(), 0666), 0);
    auto client = loggedIn();
    DataListener listener;
    client->command(listener.portCommand());
    // A pipe is reported as not found for reading and as not openable for writing; the PWD answer
    // shows the session did not hang on it.
    EXPECT_EQ(client->command("RETR pipe"), "550 \\pipe: can't find the file");
    EXPECT_EQ(client->command("STOR pipe"), "550 \\pipe: can't open the file");
    EXPECT_EQ(client->command("PWD"), "257 \"/\" is current directory.");
}

TEST_F(FtpServerTest, VanishedClientLeavesOthersServed)
{
    // 16 MiB keeps the server still sending when the client disappears.
    m_root.write("large.bin", ftptest::BinaryContent(16 * 1024 * 1024));
    auto other = loggedIn();
    {
        auto client = loggedIn();
        DataListener listener;
        std::string reply;
        CSocket data = StartTransfer(*client, listener, "RETR large.bin", reply);
        ASSERT_TRUE(data.IsOpen());
        char chunk[65536];
        // Waiting for the first chunk ensures the transfer is under way before both connections
        // are aborted.
        ASSERT_GT(::recv(data.Fd(), chunk, sizeof chunk, 0), 0);
        ftptest::Abort(data);
        ftptest::Abort(client->socket());
    }
    // The count falls to 1 once the vanished session is gone and only the other one remains.
    EXPECT_TRUE(pumpUntil([&] { return m_context.server->SessionCount() == 1; }));
    EXPECT_EQ(other->command("PWD"), "257 \"/\" is current directory.");
    std::string reply;
    EXPECT_EQ(Download(*other, "large.bin", reply).size(), 16u * 1024 * 1024);
    EXPECT_EQ(other->readReply(), "226 Transfer complete.\r\n");
    // New logins are still accepted after a session has ended this way.
    auto late = loggedIn();
    EXPECT_EQ(late->command("CWD data"), "250 CWD command successful.");
}

class FtpStallTest : public FtpServerTest {
protected:
    // A 200 ms stall limit keeps these tests short.
    void configure(FtpSettings& settings) override { settings.stallTimeout = std::chrono::milliseconds(200); }
};

// A peer that stops taking or giving bytes ends its transfer as aborted once the stall limit has
// passed without progress; the session goes on.
TEST_F(FtpStallTest, StalledTransfersAreAbortedAndTheSessionGoesOn)
{
    m_root.write("large.bin", ftptest::BinaryContent(32 * 1024 * 1024));
    const struct {
        const char* command;
        const char* sent;
    } cases[] = {{"RETR large.bin", ""}, {"STOR stalled.bin", "partial"}};
    for (const auto& stall : cases) {
        auto client = loggedIn();
        DataListener listener;
        std::string reply;
        CSocket data = StartTransfer(*client, listener, stall.command, reply);
        ASSERT_TRUE(data.IsOpen()) << stall.command;
        data.SendAll(stall.sent);
        // The 426 arrives only after the stall limit has passed with no progress.
        EXPECT_EQ(client->readReply(), "426 Connection closed; transfer aborted.\r\n") << stall.command;
        EXPECT_EQ(client->command("PWD"), "257 \"/\" is current directory.") << stall.command;
    }
}

// A stop while sessions wait in every kind of place ends them all at once.
TEST_F(FtpServerTest, StopEndsSessionsBlockedAnywhere)
{
    m_root.write("large.bin", ftptest::BinaryContent(32 * 1024 * 1024));
    auto idle = loggedIn();
    auto greeted = connected();

    auto reading = loggedIn(); // a download nobody reads: the server blocks in send
    DataListener readListener;
    std::string reply;
    CSocket unread = StartTransfer(*reading, readListener, "RETR large.bin", reply);
    ASSERT_TRUE(unread.IsOpen());

    auto writing = loggedIn(); // an upload that never ends: the server blocks in receive
    DataListener writeListener;
    CSocket silent = StartTransfer(*writing, writeListener, "STOR slow.bin", reply);
    ASSERT_TRUE(silent.IsOpen());
    silent.SendAll("partial");

    // The download's bytes flow into a reader that never takes them, the upload's bytes are stored.
    ASSERT_TRUE(pumpUntil([&] {
        int queued = 0;
        return ::ioctl(unread.Fd(), FIONREAD, &queued) == 0 && queued > 0;
    }));
    // 7 is the length of "partial", so the server has stored the whole upload so far and is
    // waiting in receive.
    ASSERT_TRUE(UploadReaches(m_root.file("slow.bin"), 7));
    // The port is taken before the stop, so connecting to it can be tried once the server is gone.
    const uint16_t served = port();
    // The peers never read, write or leave: a stop that waited for any of them would not end.
    FtpServerStop(&m_context);
    // The stop resets the context's server pointer.
    EXPECT_FALSE(m_context.server);

    for (FtpTestClient* client : {idle.get(), greeted.get()})
        EXPECT_TRUE(client->closedByServer());
    // The stopped upload is not reported complete.
    EXPECT_NE(writing->readReply(1000), "226 Transfer complete.\r\n");
    // A refused connection to the old port shows that the listening socket was closed as well.
    EXPECT_FALSE(ftptest::ConnectTo(served).IsOpen());
}

} // namespace
