/*
 * Receives one file per connection. RunSession waits on the socket until the earliest limit
 * NextLimit picks and hands each block to Receive. Receive fills the fixed-size header first;
 * TakeHeader then checks the name, the size and the disk room and creates a partial file.
 * StoreData writes exactly the announced size and commits it under the target name. The status
 * board follows the peer, the byte count and the status, and EndConnection drops a partial file
 * that was never committed.
 */
#include "CUpdateReceiver.h"

#include "CPartialFile.h"
#include "basalt.h"

#include <sys/socket.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t RECEIVE_BLOCK = 64 * 1024;
constexpr int LISTEN_BACKLOG = 5;

// Whole milliseconds until `deadline`, rounded up, so a wait never ends before it.
int MillisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A deadline already past clamps to 0, so the wait only polls, and the check in the loop then
    // ends the connection.
    return int(std::clamp<int64_t>(left, 0, INT_MAX));
}

bool DiskCanTake(const std::string& folder, uint64_t size)
{
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) != 0)
        return true; // the writes will tell
    // Available blocks times the fragment size; for example, 1000 blocks of 4096 bytes take a file
    // of at most 4,096,000 bytes.
    return uint64_t(fs.f_bavail) * fs.f_frsize >= size;
}

} // namespace

CUpdateReceiver::CUpdateReceiver(UpdateStatusBoard& board, UpdateSettings settings)
    : CTcpServer("update"), m_board(board), m_settings(std::move(settings))
{
}

CUpdateReceiver::~CUpdateReceiver()
{
    Stop();
}

void CUpdateReceiver::ListeningAfterRetry()
{
    m_board.SetStatus("");
}

bool CUpdateReceiver::Start()
{
    if (int stale = CPartialFile::RemoveStale(m_settings.targetFolder))
        TRACE("update: %d partial file(s) of an earlier run removed\n", stale);
    // One transfer at a time; further senders wait in the backlog until it has ended.
    // A bind that fails is retried in the background until the stop.
    return Open(m_settings.listenAddress, m_settings.port, 1, LISTEN_BACKLOG, WhenFull::Wait);
}

void CUpdateReceiver::RunSession(CSocket& client)
{
    const Clock::time_point start = Clock::now();
    // The receiver serves one connection after another, so the state of the last one is reset
    // here.
    m_received = 0;
    m_fileSize = 0;
    m_target.clear();
    m_file = std::make_unique<CPartialFile>();
    // The dotted address: a reverse look-up can wait for the resolver's time-out, and the
    // senders queued behind this one would wait with it.
    std::string peer = client.PeerAddress();
    TRACE("accepting %s\n", peer.c_str());
    m_board.SetPeer(peer);
    m_board.SetBytes(0);
    m_board.SetFileSize(0);
    m_board.SetFilePath("");

    CProgressWindow progress(m_settings.progressWindow, m_settings.progressBytes, start);
    Clock::time_point lastData = start;
    std::vector<char> block(RECEIVE_BLOCK);
    for (;;) {
        const Limit limit = NextLimit(start, lastData, progress);
        // This is checked before each wait, so a limit that passed during a Receive still ends the
        // loop. A sender that has sent the whole file but stays connected ends here as a success.
        if (Clock::now() >= limit.at) {
            TRACE("%s", limit.trace);
            EndConnection(Complete() ? "success" : "incomplete");
            return;
        }
        int ready = client.WaitReadable(MillisecondsUntil(limit.at));
        if (ready < 0) {
            TRACE("select\n");
            EndConnection("incomplete");
            return;
        }
        // The wait ran out: loop back, so the limit is picked again and the check above ends the
        // connection.
        if (ready == 0)
            continue;
        ssize_t n = ::recv(client.Fd(), block.data(), block.size(), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            TRACE("socket error %d: couldn't read on socket\n", errno);
            EndConnection(StopRequested() ? "incomplete" : "read error");
            return;
        }
        if (n == 0) {
            TRACE("Connection closed by foreign host\n");
            EndConnection(Complete() ? "success" : "incomplete");
            return;
        }
        lastData = Clock::now();
        if (Receive(block.data(), size_t(n)) == Step::Failed) {
            // A null status keeps the text the failing step has already put on the board.
            EndConnection(nullptr);
            return;
        }
        progress.Arrived(m_received, lastData);
    }
}

bool CUpdateReceiver::Complete() const
{
    // A header that announces 0 bytes is complete once it is in, because TakeHeader opens no file
    // for it.
    return m_received >= UPDATE_HEADER_SIZE && m_received - UPDATE_HEADER_SIZE == m_fileSize && !m_file->IsOpen();
}

// The limit that ends the connection first unless data comes; the idle limit also bounds the header.
CUpdateReceiver::Limit CUpdateReceiver::NextLimit(Clock::time_point start, Clock::time_point lastData,
                                                  const CProgressWindow& progress) const
{
    // Before the header is complete, the idle limit counts from the start, so a trickle of bytes
    // can't stretch the header out forever.
    Limit limit{lastData + m_settings.idleLimit, "Timeout, leaving...\n"};
    if (m_received < UPDATE_HEADER_SIZE)
        limit = {start + m_settings.idleLimit, "update: no complete header within the idle limit, leaving...\n"};
    // With `progressBytes` 0 the deadline is the maximum and never wins.
    if (progress.Deadline() < limit.at)
        limit = {progress.Deadline(), "update: the transfer is too slow, leaving...\n"};
    return limit;
}

CUpdateReceiver::Step CUpdateReceiver::Receive(const char* data, size_t size)
{
    if (m_received < UPDATE_HEADER_SIZE) {
        // For example, with 10 header bytes already in and a block of 100, the block supplies the
        // rest of the header, and the remainder of the block goes to StoreData below.
        size_t take = std::min(size, size_t(UPDATE_HEADER_SIZE - m_received));
        std::copy(data, data + take, m_header.begin() + ptrdiff_t(m_received));
        m_received += take;
        data += take;
        size -= take;
        // TakeHeader runs once per connection, in the call that completes the header.
        if (m_received == UPDATE_HEADER_SIZE && TakeHeader() == Step::Failed)
            return Step::Failed;
    }
    Step step = m_received < UPDATE_HEADER_SIZE ? Step::More : StoreData(data, size);
    m_board.SetBytes(m_received);
    if (step == Step::More)
        m_board.SetStatus(std::to_string(m_received) + " Bytes");
    return step;
}

CUpdateReceiver::Step CUpdateReceiver::TakeHeader()
{
    auto header = DecodeUpdateFileHeader(m_header);
    // The name is empty when the header does not decode, so the dereferences below only happen
    // with a decoded header.
    std::string name = header ? UpdateStoredName(header->path) : std::string();
    if (name.empty()) {
        TRACE("update: no usable file name in the header\n");
        m_board.SetStatus("invalid file name");
        return Step::Failed;
    }
    m_fileSize = header->size;
    m_board.SetFileSize(m_fileSize);
    // The size is judged against the limit and the free disk before any file is created.
    if (m_fileSize > m_settings.sizeLimit || !DiskCanTake(m_settings.targetFolder, m_fileSize)) {
        TRACE("update: %s of %llu bytes is too large\n", name.c_str(), (unsigned long long)m_fileSize);
        m_board.SetStatus("file too large");
        return Step::Failed;
    }
    if (m_fileSize == 0)
        return Step::Done; // nothing to store
    // The file is written into a partial file in the folder and takes this name only at the
    // commit.
    m_target = m_settings.targetFolder + "/" + name;
    m_board.SetFilePath(m_target);
    if (!m_file->Create(m_settings.targetFolder)) {
        TRACE("update: can not create a file in %s (errno %d)\n", m_settings.targetFolder.c_str(), errno);
        m_board.SetStatus("write error");
        return Step::Failed;
    }
    return Step::More;
}

CUpdateReceiver::Step CUpdateReceiver::StoreData(const char* data, size_t size)
{
    uint64_t stored = m_received - UPDATE_HEADER_SIZE;
    if (!m_file->IsOpen())
        return Step::Done; // complete: further bytes are neither written nor counted
    // Bytes past the announced size are dropped: with a size of 1000, 900 stored and a block of
    // 300, only 100 are written.
    size_t take = size_t(std::min<uint64_t>(size, m_fileSize - stored));
    if (!m_file->Write(data, take)) {
        TRACE("update: write error %d on %s\n", errno, m_target.c_str());
        m_board.SetStatus("write error");
        return Step::Failed;
    }
    m_received += take;
    if (m_received - UPDATE_HEADER_SIZE < m_fileSize)
        return Step::More;
    if (!m_file->Commit(m_target)) {
        TRACE("update: can not store %s (errno %d)\n", m_target.c_str(), errno);
        m_board.SetStatus("write error");
        return Step::Failed;
    }
    m_board.SetStatus("success");
    return Step::Done;
}

void CUpdateReceiver::EndConnection(const char* status)
{
    m_file.reset(); // a file still open is incomplete and goes
    if (status)
        m_board.SetStatus(status);
    // An empty peer shows the board that no connection is being served.
    m_board.SetPeer("");
}
