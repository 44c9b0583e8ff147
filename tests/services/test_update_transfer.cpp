// Project transfer between stations: the receiver stores a peer's file in "Projects" only when
// it is complete, serves one transfer at a time while further senders wait their turn, keeps
// every name inside its folder, drops silent and trickling peers and stops cleanly; the sender
// delivers header and bytes exactly, and a stop ends it whatever the resolver does.
#include "BlockedResolver.h"
#include "CSocket.h"
#include "ExhaustedDescriptors.h"
#include "UpdateTestSupport.h"
#include "UpdateTransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using namespace updatetest;

// Polls the board's Snapshot until done accepts it or the timeout passes.
bool WaitForStatus(const UpdateStatusBoard& board, const std::function<bool(const UpdateStatus&)>& done,
                   int timeoutMs = UNTIL_DONE)
{
    return pumpUntil([&] { return done(board.Snapshot()); }, timeoutMs);
}

bool WaitForText(const UpdateStatusBoard& board, const std::string& status, int timeoutMs = UNTIL_DONE)
{
    // An empty peer is also required, so the text must come from a finished session.
    return WaitForStatus(board, [&](const UpdateStatus& s) { return s.status == status && s.peer.empty(); }, timeoutMs);
}

class UpdateReceiverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The Projects folder is made before start. Without it a transfer ends in "write error",
        // as MissingFolderIsAWriteError shows.
        std::filesystem::create_directories(Projects());
        server.settings.port = 0;
        ASSERT_EQ(UpdateServerStart(&server), 1);
        port = server.ListeningPort();
        ASSERT_NE(port, 0);
    }

    std::string Projects() const { return program.file("Projects"); }
    std::string Stored(const std::string& name) const { return Projects() + "/" + name; }
    // A data file outside the program folder.
    std::string DataFile(const std::string& content)
    {
        // A counter gives every data file its own name in the scratch folder.
        std::string path = scratch.file("data-" + std::to_string(files++));
        WriteFile(path, content);
        return path;
    }
    // Sends a whole file and waits for the receiver to end the connection.
    UpdateStatus Send(const QStringList& arguments)
    {
        Peer peer(arguments);
        EXPECT_TRUE(peer.Finish()) << peer.Errors();
        // Returns only once the peer field is empty, which means the receiver has ended the
        // session.
        EXPECT_TRUE(WaitForStatus(server, [](const UpdateStatus& s) { return s.peer.empty(); }));
        return server.Snapshot();
    }

    TempProgramFolder scratch; // made first, so the program folder below is the one in effect
    TempProgramFolder program;
    UpdateServerContext server;
    uint16_t port = 0;
    int files = 0;
};

TEST_F(UpdateReceiverTest, StoresAFileUnderItsBaseNameThroughItsStatusTexts)
{
    const std::string content = RandomBytes(100000, 1);
    // A Windows path is stored under its base name "Show.pn".
    Peer peer(SendArguments(port, "D:\\Shows\\Projects\\Show.pn", DataFile(content)) +
              QStringList{"--pause-after", "5000"});
    ASSERT_EQ(peer.ReadLine(), "paused");

    // The "9100 Bytes" status counts header and data: 5000 data bytes plus 4100 header bytes, the
    // four-byte size and the 4096-byte path field.
    ASSERT_TRUE(WaitForStatus(server, [](const UpdateStatus& s) { return s.status == "9100 Bytes"; }));
    UpdateStatus midway = server.TakeChanges();
    EXPECT_TRUE(midway.changed);
    EXPECT_FALSE(midway.peer.empty());
    EXPECT_EQ(midway.filePath, Stored("Show.pn"));
    EXPECT_EQ(midway.fileSize, content.size());
    EXPECT_FALSE(std::filesystem::exists(Stored("Show.pn"))) << "an incomplete file is not in place";
    // TakeChanges resets the changed flag, so a second call with nothing new reports false.
    EXPECT_FALSE(server.TakeChanges().changed);

    peer.Continue();
    ASSERT_TRUE(peer.Finish()) << peer.Errors();
    ASSERT_TRUE(WaitForText(server, "success"));
    UpdateStatus done = server.TakeChanges();
    EXPECT_TRUE(done.changed);
    // Bytes counts the header too: 100000 plus UPDATE_HEADER_SIZE.
    EXPECT_EQ(done.bytes, content.size() + UPDATE_HEADER_SIZE);
    EXPECT_EQ(ReadFile(Stored("Show.pn")), content);
    EXPECT_EQ(Entries(Projects()), (std::set<std::string>{"Show.pn"}));
}

TEST_F(UpdateReceiverTest, ShortTransferKeepsTheEarlierFile)
{
    const std::string first = RandomBytes(3000, 2);
    ASSERT_EQ(Send(SendArguments(port, "C:\\Projects\\Show.pn", DataFile(first))).status, "success");

    // Declares 5000 bytes and closes after 100.
    UpdateStatus status = Send(SendArguments(port, "C:\\Projects\\Show.pn", DataFile(RandomBytes(5000, 3))) +
                               QStringList{"--stop-after", "100"});
    EXPECT_EQ(status.status, "incomplete");
    EXPECT_EQ(ReadFile(Stored("Show.pn")), first);
    EXPECT_EQ(Entries(Projects()), (std::set<std::string>{"Show.pn"})) << "no temporary file is left";

    // A peer that closes inside the header is no success either.
    status = Send(SendArguments(port, "C:\\Projects\\Show.pn", DataFile("")) + QStringList{"--cut-header", "2000"});
    EXPECT_EQ(status.status, "incomplete");
    EXPECT_EQ(ReadFile(Stored("Show.pn")), first);
}

TEST_F(UpdateReceiverTest, BytesBeyondTheDeclaredSizeAreNeitherStoredNorCounted)
{
    const std::string content = RandomBytes(1000, 4);
    UpdateStatus status =
        Send(SendArguments(port, "x/One.pn", DataFile(content)) + QStringList{"--size", "1"});
    EXPECT_EQ(status.status, "success");
    EXPECT_EQ(status.bytes, UPDATE_HEADER_SIZE + 1);
    EXPECT_EQ(ReadFile(Stored("One.pn")), content.substr(0, 1));

    status = Send(SendArguments(port, "x/Empty.pn", DataFile("")));
    EXPECT_EQ(status.status, "success");
    // An empty file ends as "success" but stores nothing.
    EXPECT_FALSE(std::filesystem::exists(Stored("Empty.pn")));
}

TEST_F(UpdateReceiverTest, NamesStayInsideProjects)
{
    struct Case {
        const char* path;
        const char* stored; // "" when nothing is stored
    };
    // The base name is what follows the last '\' or '/'. A path without a separator is refused,
    // and so is a base name that is empty, "." or "..".
    const Case cases[] = {
        {"..\\..\\etc\\passwd", "passwd"},
        {"/etc/hosts", "hosts"},
        {"a\\b/../../c", "c"},
        {"Show.pn", ""}, // no separator
        {"", ""},
        {"/", ""},
        {"C:\\", ""},
        {"Shows\\..", ""},
        {"Shows/.", ""},
    };
    const auto programEntries = Entries(program.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        UpdateStatus status = Send(SendArguments(port, c.path, DataFile("payload")));
        if (*c.stored) {
            EXPECT_EQ(status.status, "success");
            EXPECT_EQ(ReadFile(Stored(c.stored)), "payload");
            std::filesystem::remove(Stored(c.stored));
        } else {
            EXPECT_EQ(status.status, "invalid file name");
        }
        // Stored files are removed each round. An empty Projects folder and an unchanged program
        // folder show that nothing was written beside or above Projects.
        EXPECT_TRUE(Entries(Projects()).empty());
        EXPECT_EQ(Entries(program.path()), programEntries);
    }

    SCOPED_TRACE("4096 bytes without NUL");
    // --path-fill fills all 4096 bytes of the path field with 'A' and no NUL, so no name can be
    // read.
    UpdateStatus status = Send({"send", "--port", QString::number(port), "--path-fill", "A", "--data",
                                QString::fromStdString(DataFile("payload"))});
    EXPECT_EQ(status.status, "invalid file name");
    EXPECT_TRUE(Entries(Projects()).empty());
    EXPECT_EQ(Entries(program.path()), programEntries);
}

TEST_F(UpdateReceiverTest, DeclaredSizeAboveTheLimitFailsCleanly)
{
    UpdateServerStop(&server);
    // The limit is 1 MiB. The declared 4294967295, the largest four-byte size, is refused before
    // any data is stored, and the status still reports it.
    server.settings.sizeLimit = 1 << 20;
    ASSERT_EQ(UpdateServerStart(&server), 1);
    port = server.ListeningPort();

    UpdateStatus status = Send(SendArguments(port, "x\\Huge.pn", DataFile(RandomBytes(50000, 5))) +
                               QStringList{"--size", "4294967295"});
    EXPECT_EQ(status.status, "file too large");
    EXPECT_EQ(status.fileSize, 4294967295u);
    EXPECT_TRUE(Entries(Projects()).empty());
}

TEST_F(UpdateReceiverTest, MissingFolderIsAWriteError)
{
    std::filesystem::remove(Projects());
    EXPECT_EQ(Send(SendArguments(port, "x\\Show.pn", DataFile("payload"))).status, "write error");
    // The receiver does not make the folder itself.
    EXPECT_FALSE(std::filesystem::exists(Projects()));
}

// An independent sender sends file after file and closes each connection at once, after a probe
// that connects and closes: every file is stored, none is refused.
TEST_F(UpdateReceiverTest, BackToBackTransfersAreAllStored)
{
    std::map<std::string, std::string> sent;
    QStringList arguments{"series", "--probe", "--port", QString::number(port), "--files"};
    for (unsigned i = 0; i < 40; ++i) {
        const std::string name = "T" + std::to_string(100 + i) + ".pn";
        // Sizes run from 1 byte (i = 0) and 7920 (i = 1) up to at most 90000, from 1 + (i * 7919)
        // % 90000. Each file has its own seed.
        sent[name] = RandomBytes(1 + (i * 7919) % 90000, 20 + i);
        WriteFile(scratch.file(name), sent[name]);
        arguments << QString::fromStdString(scratch.file(name));
    }
    Peer peer(arguments);
    ASSERT_EQ(peer.ReadLine(), "sent") << peer.Errors();
    std::set<std::string> names;
    for (const auto& file : sent)
        names.insert(file.first);
    // The wait's result is not checked; the two expectations below report any file that is missing
    // or differs.
    pumpUntil([&] { return Entries(Projects()) == names; }, 20000);
    size_t stored = 0;
    for (const auto& [name, content] : sent)
        stored += ReadFile(Stored(name)) == content ? 1 : 0;
    EXPECT_EQ(stored, sent.size()) << "files stored byte for byte";
    EXPECT_EQ(Entries(Projects()), names);
}

// A second sender that connects while a 50 MB transfer runs waits in the backlog and is served
// when that transfer has ended; it is never accepted only to be closed.
TEST_F(UpdateReceiverTest, ConnectionDuringATransferWaitsItsTurn)
{
    // The transfer pauses after 1000000 of its 50 MiB. The status then shows those bytes plus the
    // header.
    const std::string big = RandomBytes(50 << 20, 6);
    Peer transfer(SendArguments(port, "x\\Big.pn", DataFile(big)) + QStringList{"--pause-after", "1000000"});
    ASSERT_EQ(transfer.ReadLine(20000), "paused");
    ASSERT_TRUE(WaitForStatus(server, [](const UpdateStatus& s) { return s.bytes == UPDATE_HEADER_SIZE + 1000000; }));

    const std::string small = RandomBytes(30000, 11);
    // An unchanged thread count while the second peer waits shows the receiver started no session
    // for it.
    const size_t threads = ThreadCount();
    Peer second({"queued", "--port", QString::number(port), "--path", "y/Second.pn", "--data",
                 QString::fromStdString(DataFile(small))});
    ASSERT_EQ(second.ReadLine(), "sent") << second.Errors();
    // The second peer's bytes wait in the connection's buffers, so it can finish while it is still
    // unaccepted.
    ASSERT_TRUE(second.Finish());
    EXPECT_EQ(ThreadCount(), threads) << "the waiting connection has no session";
    EXPECT_EQ(server.Snapshot().bytes, UPDATE_HEADER_SIZE + 1000000) << "the running transfer is untouched";
    EXPECT_FALSE(std::filesystem::exists(Stored("Second.pn")));

    transfer.Continue();
    // Once the big transfer is continued, the waiting connection is accepted and stored in its
    // turn.
    ASSERT_TRUE(transfer.Finish(60000));
    const std::set<std::string> both{"Big.pn", "Second.pn"};
    EXPECT_TRUE(pumpUntil([&] { return Entries(Projects()) == both; }));
    EXPECT_TRUE(ReadFile(Stored("Big.pn")) == big);
    EXPECT_TRUE(ReadFile(Stored("Second.pn")) == small);
}

// The header must be complete within the idle limit, and a transfer must receive at least
// `progressBytes` in every `progressWindow`: neither a silent nor a trickling peer holds the
// receiver, and the sender waiting behind it is served.
TEST_F(UpdateReceiverTest, SlowPeersAreDroppedWithinTheLimits)
{
    UpdateServerStop(&server);
    // Idle and window limits are both 300 ms, with 64 KiB required per window.
    server.settings.idleLimit = std::chrono::milliseconds(300);
    server.settings.progressWindow = std::chrono::milliseconds(300);
    server.settings.progressBytes = 64 * 1024;
    ASSERT_EQ(UpdateServerStart(&server), 1);
    port = server.ListeningPort();
    const QString portText = QString::number(port);
    // The earlier file checks that no slow peer replaces or removes it.
    WriteFile(Stored("Show.pn"), "earlier");

    struct Case {
        const char* name;
        QStringList arguments;
    };
    // Trickling the header at one byte per 0.05 s would take about 205 s for 4100 bytes. Sending
    // 2048 bytes per 0.05 s delivers about 12288 bytes per 300 ms window, below the 65536
    // required.
    const Case cases[] = {
        {"silent", {"silent", "--port", portText}},
        {"header byte by byte", {"trickle", "--port", portText, "--path", "x\\Show.pn", "--every", "0.05"}},
        {"data in small pieces",
         {"trickle", "--port", portText, "--path", "x\\Show.pn", "--chunk", "2048", "--every", "0.05", "--data",
          QString::fromStdString(DataFile(RandomBytes(400000, 7)))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer slow(c.arguments);
        ASSERT_TRUE(WaitForStatus(server, [](const UpdateStatus& s) { return !s.peer.empty(); }));
        const std::string waiting = RandomBytes(2000, 12);
        Peer next({"queued", "--port", portText, "--path", "y/Next.pn", "--data",
                   QString::fromStdString(DataFile(waiting))});
        ASSERT_EQ(next.ReadLine(), "sent") << next.Errors();

        // The peer waits for the receiver's close without a time limit: a receiver that kept it
        // would not let this line come.
        const double seconds = std::stod("0" + slow.ReadLine());
        EXPECT_GE(seconds, 0.25);
        EXPECT_TRUE(pumpUntil([&] { return std::filesystem::exists(Stored("Next.pn")); }));
        EXPECT_TRUE(ReadFile(Stored("Next.pn")) == waiting);
        EXPECT_EQ(ReadFile(Stored("Show.pn")), "earlier");
        std::filesystem::remove(Stored("Next.pn"));
        EXPECT_TRUE(WaitForStatus(server, [](const UpdateStatus& s) { return s.peer.empty(); }));
    }

    // Silent in the middle of a file: the partial file goes, the earlier one stays.
    Peer stalled(SendArguments(port, "x\\Show.pn", DataFile(RandomBytes(5000, 7))) +
                 QStringList{"--pause-after", "100"});
    ASSERT_EQ(stalled.ReadLine(), "paused");
    // The stall comes after 100 data bytes; the idle limit then ends it as "incomplete".
    ASSERT_TRUE(WaitForStatus(server, [](const UpdateStatus& s) { return s.bytes == UPDATE_HEADER_SIZE + 100; }));
    ASSERT_TRUE(WaitForText(server, "incomplete"));
    EXPECT_EQ(ReadFile(Stored("Show.pn")), "earlier");
    EXPECT_EQ(Entries(Projects()), (std::set<std::string>{"Show.pn"}));

    // A transfer that moves is not cut by the window.
    const std::string content = RandomBytes(4 << 20, 13);
    EXPECT_EQ(Send(SendArguments(port, "x\\Show.pn", DataFile(content))).status, "success");
    EXPECT_TRUE(ReadFile(Stored("Show.pn")) == content);
}

// A station killed during a transfer leaves its partial file; the next start removes it.
TEST_F(UpdateReceiverTest, StartRemovesPartialFilesOfAnEarlierRun)
{
    UpdateServerStop(&server);
    // Of the two names that start with ".receiving-", only ".receiving-Ab12Cd" is removed at
    // start. The other and Show.pn stay.
    WriteFile(Stored(".receiving-Ab12Cd"), "what arrived before the station went");
    WriteFile(Stored(".receiving-notes.txt"), "not a partial file");
    WriteFile(Stored("Show.pn"), "kept");
    ASSERT_EQ(UpdateServerStart(&server), 1);
    EXPECT_EQ(Entries(Projects()), (std::set<std::string>{".receiving-notes.txt", "Show.pn"}));
}

TEST_F(UpdateReceiverTest, StopEndsARunningTransfer)
{
    Peer peer(SendArguments(port, "x\\Show.pn", DataFile(RandomBytes(5000, 8))) +
              QStringList{"--pause-after", "100"});
    ASSERT_EQ(peer.ReadLine(), "paused");
    ASSERT_TRUE(WaitForStatus(server, [](const UpdateStatus& s) { return s.bytes == UPDATE_HEADER_SIZE + 100; }));
    // The stop returns with the session gone: no peer, no file path and no partial file left in
    // Projects.
    UpdateServerStop(&server);
    UpdateStatus status = server.Snapshot();
    EXPECT_FALSE(server.IsRunning());
    EXPECT_TRUE(status.peer.empty());
    EXPECT_TRUE(status.filePath.empty());
    EXPECT_TRUE(Entries(Projects()).empty());
    UpdateServerStop(&server); // a second stop does nothing
}

TEST(UpdateReceiver, TakenPortShowsListenFailedAndIsServedOnceFree)
{
    // A listener on port 0 takes a free port, and the receiver is then asked for that same port.
    CSocket taken = CSocket::Listen("", 0);
    ASSERT_TRUE(taken.IsOpen());
    const uint16_t port = taken.LocalPort();
    TempProgramFolder program;
    UpdateServerContext server;
    server.settings.port = port;
    EXPECT_EQ(UpdateServerStart(&server), 0);
    EXPECT_EQ(server.Snapshot().status, "Listen failed (port " + std::to_string(port) + ")");
    taken.Close();
    // After the port is freed, the receiver comes to listen on it without another start.
    ASSERT_TRUE(waitWithoutServing([&] { return server.ListeningPort() == port; }));
    // The failure no longer stands once the receiver listens.
    ASSERT_TRUE(waitWithoutServing([&] { return server.Snapshot().status.empty(); }));
    UpdateServerStop(&server);
}

TEST(UpdateFileHeader, NamesAndHeaderFields)
{
    auto bytes = EncodeUpdateFileHeader(0x01020304, "C:\\a\\b.pn");
    // The size goes first, four bytes least significant first: 0x01020304 is written as 04 03 02
    // 01.
    EXPECT_EQ(std::string(bytes.data(), 4), std::string("\x04\x03\x02\x01", 4));
    auto header = DecodeUpdateFileHeader(bytes);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->size, 0x01020304u);
    EXPECT_EQ(header->path, "C:\\a\\b.pn");
    EXPECT_EQ(UpdateStoredName(header->path), "b.pn");

    // Filling every byte after the size with 'A' leaves no NUL. Once the last byte is NUL, a
    // 4095-character path is read, so the path field is 4096 bytes.
    std::fill(bytes.begin() + 4, bytes.end(), 'A');
    EXPECT_FALSE(DecodeUpdateFileHeader(bytes)) << "a path field without NUL";
    bytes.back() = '\0';
    ASSERT_TRUE(DecodeUpdateFileHeader(bytes));
    EXPECT_EQ(DecodeUpdateFileHeader(bytes)->path.size(), 4095u);
}

class UpdateSenderTest : public ::testing::Test {
protected:
    std::string DataFile(const std::string& content)
    {
        // The data file is always Projects/Show.pn in the scratch folder, so each call overwrites
        // the last.
        std::string path = scratch.file("Projects/Show.pn");
        std::filesystem::create_directories(scratch.file("Projects"));
        WriteFile(path, content);
        return path;
    }
    UpdateStatus SendTo(const std::string& address, uint16_t port, const std::string& file)
    {
        client.serverAddress = address;
        client.filePath = file;
        client.settings.port = port;
        EXPECT_EQ(UpdateClientStart(&client), 1);
        // Waits until the sending thread has ended before reading its final status.
        EXPECT_TRUE(pumpUntil([&] { return !client.IsSending(); }));
        return client.Snapshot();
    }

    TempProgramFolder scratch;
    UpdateClientContext client;
};

TEST_F(UpdateSenderTest, DeliversTheExactHeaderAndData)
{
    const std::string content = RandomBytes(300000, 9);
    const std::string file = DataFile(content);
    for (const char* address : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(address);
        std::string received = scratch.file(std::string("received-") + address);
        Peer listener({"listen", "--out", QString::fromStdString(received)});
        // The listener prints its port. The "0" prefix turns an empty line into port 0, which the
        // next assertion rejects.
        uint16_t port = uint16_t(std::stoi("0" + listener.ReadLine()));
        ASSERT_NE(port, 0);
        UpdateStatus status = SendTo(address, port, file);
        ASSERT_TRUE(listener.Finish()) << listener.Errors();
        EXPECT_EQ(status.status, "success");
        // On the sender, bytes counts data only, 300000, while the receiver's count includes the
        // header.
        EXPECT_EQ(status.bytes, content.size());
        EXPECT_EQ(status.fileSize, content.size());

        std::string expected(4, '\0');
        for (int i = 0; i < 4; ++i)
            expected[size_t(i)] = char((content.size() >> (8 * i)) & 0xFF);
        // The header carries the sender's full local path, not the base name, padded with NULs to
        // UPDATE_HEADER_SIZE.
        expected += file;
        expected.resize(UPDATE_HEADER_SIZE, '\0');
        expected += content;
        EXPECT_TRUE(ReadFile(received) == expected);
    }
}

TEST_F(UpdateSenderTest, FailuresEndWithTheirStatus)
{
    // Listening and then closing yields a port nobody listens on, so connecting to it fails.
    CSocket closedPort = CSocket::Listen("127.0.0.1", 0);
    const uint16_t unused = closedPort.LocalPort();
    closedPort.Close();
    const std::string file = DataFile("payload");
    struct Case {
        const char* address;
        std::string file;
        const char* status;
    };
    // The address text must be usable, the file must open as a file (a folder cannot), and the
    // connect must succeed. Each failure ends in its own status.
    const Case cases[] = {
        {"Enter Remote Address ...", file, "no valid server ip"},
        {"", file, "no valid server ip"},
        {"127.0.0.1", scratch.file("Projects/Missing.pn"), "can't open file"},
        {"127.0.0.1", scratch.file("Projects"), "can't open file"},
        {"127.0.0.1", file, "connect failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address + (" " + c.file));
        EXPECT_EQ(SendTo(c.address, unused, c.file).status, c.status);
    }
}

TEST_F(UpdateSenderTest, AStopEndsALookupTheResolverNeverAnswers)
{
    BlockedResolver resolver;
    client.resolve = resolver.Function();
    client.serverAddress = "station.example";
    client.filePath = DataFile("payload");
    ASSERT_EQ(UpdateClientStart(&client), 1);
    // Stops only once the lookup has reached the resolver, so the stop below meets a lookup in
    // progress.
    ASSERT_TRUE(resolver.WaitForLookups());
    // The resolver still holds the lookup: the stop does not wait for it.
    UpdateClientStop(&client);
    EXPECT_FALSE(client.IsSending());
    EXPECT_EQ(client.Snapshot().status, "connect failed");
    // The resolver was asked exactly once, for the name given.
    EXPECT_EQ(resolver.Names(), std::vector<std::string>{"station.example"});
}

TEST_F(UpdateSenderTest, WithoutAStopSignalNoSendStarts)
{
    TraceCollector trace;
    client.serverAddress = "127.0.0.1";
    client.filePath = DataFile("payload");
    {
        ExhaustedDescriptors exhausted;
        ASSERT_TRUE(exhausted.Holds());
        // With every descriptor taken, the stop signal cannot be made, so start returns 0 and no
        // thread runs.
        EXPECT_EQ(UpdateClientStart(&client), 0);
    }
    EXPECT_FALSE(client.IsSending());
    EXPECT_EQ(client.Snapshot().status, "send failed");
    EXPECT_TRUE(trace.contains("the send is not started"));
}

TEST_F(UpdateSenderTest, SendsToOurReceiver)
{
    TempProgramFolder program;
    std::filesystem::create_directories(program.file("Projects"));
    UpdateServerContext server;
    server.settings.port = 0;
    ASSERT_EQ(UpdateServerStart(&server), 1);
    const std::string content = RandomBytes(1 << 20, 10);
    // The sender's path ends in Show.pn, so its own receiver stores the 1 MiB under
    // Projects/Show.pn.
    EXPECT_EQ(SendTo("127.0.0.1", server.ListeningPort(), DataFile(content)).status, "success");
    ASSERT_TRUE(WaitForText(server, "success"));
    EXPECT_TRUE(ReadFile(program.file("Projects/Show.pn")) == content);
}

} // namespace
