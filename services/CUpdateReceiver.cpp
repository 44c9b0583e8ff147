/*
 * Receives one file per connection. The connection carries a fixed-size header that names the file
 * and gives its size, then exactly that many bytes. The bytes go to a temporary file in the target
 * folder, which is renamed to the header's name once the last byte is written. Start allows one
 * session at a time and refuses others, and each session resets the per-transfer members first.
 * Progress and the outcome go to the status board. The peer's close ends the transfer, which
 * counts as a success only when every byte was stored.
 */
#include "CUpdateReceiver.h"

#include "CPartialFile.h"
#include "basalt.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <vector>

namespace {

constexpr size_t RECEIVE_BLOCK = 64 * 1024;
constexpr int LISTEN_BACKLOG = 5;

// The peer's host name, or its dotted address when the reverse look-up finds none.
std::string PeerName(const CSocket& socket)
{
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(socket.Fd(), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return {};
    char host[NI_MAXHOST] = {};
    // NI_NAMEREQD makes the look-up fail, rather than give the numeric address, when no name is
    // found.
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&addr), len, host, sizeof host, nullptr, 0, NI_NAMEREQD) == 0)
        return host;
    return socket.PeerAddress();
}

bool DiskCanTake(const std::string& folder, uint64_t size)
{
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) != 0)
        return true; // the writes will tell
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

bool CUpdateReceiver::Start()
{
    // A limit of one session with the default refusal: a second sender is accepted and closed at
    // once while a transfer runs.
    return CTcpServer::Start("", m_settings.port, 1, LISTEN_BACKLOG);
}

void CUpdateReceiver::RefuseSession(CSocket& client)
{
    TRACE("update: refusing %s, a transfer is running\n", client.PeerAddress().c_str());
}

void CUpdateReceiver::RunSession(CSocket& client)
{
    m_received = 0;
    m_fileSize = 0;
    m_target.clear();
    m_file = std::make_unique<CPartialFile>();
    std::string peer = PeerName(client);
    TRACE("accepting %s\n", peer.c_str());
    m_board.SetPeer(peer);
    m_board.SetBytes(0);
    m_board.SetFileSize(0);
    m_board.SetFilePath("");

    std::vector<char> block(RECEIVE_BLOCK);
    // The idle limit is the only wait: a sender that stays silent that long ends the transfer as
    // incomplete.
    const int idleMs = int(m_settings.idleLimit.count());
    for (;;) {
        int ready = client.WaitReadable(idleMs);
        if (ready <= 0) {
            TRACE(ready == 0 ? "Timeout, leaving...\n" : "select\n");
            EndConnection("incomplete");
            return;
        }
        ssize_t n = ::recv(client.Fd(), block.data(), block.size(), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            TRACE("socket error %d: couldn't read on socket\n", errno);
            // A read that fails while a stop is under way is reported as incomplete.
            EndConnection(StopRequested() ? "incomplete" : "read error");
            return;
        }
        if (n == 0) {
            TRACE("Connection closed by foreign host\n");
            // Complete only with the whole header and exactly m_fileSize data bytes, and no file
            // left open: Commit closes the file, and a zero-size transfer never opens one.
            bool complete = m_received >= UPDATE_HEADER_SIZE && m_received - UPDATE_HEADER_SIZE == m_fileSize &&
                            !m_file->IsOpen();
            EndConnection(complete ? "success" : "incomplete");
            return;
        }
        if (Receive(block.data(), size_t(n)) == Step::Failed) {
            // The failing step has already set the board's status, so none is given here.
            EndConnection(nullptr);
            return;
        }
    }
}

CUpdateReceiver::Step CUpdateReceiver::Receive(const char* data, size_t size)
{
    if (m_received < UPDATE_HEADER_SIZE) {
        // A block may end inside the header or carry its end and the first data bytes; only the
        // header's remaining bytes are copied, and the rest goes on to StoreData.
        size_t take = std::min(size, size_t(UPDATE_HEADER_SIZE - m_received));
        std::copy(data, data + take, m_header.begin() + ptrdiff_t(m_received));
        m_received += take;
        data += take;
        size -= take;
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
    std::string name = header ? UpdateStoredName(header->path) : std::string();
    if (name.empty()) {
        TRACE("update: no usable file name in the header\n");
        m_board.SetStatus("invalid file name");
        return Step::Failed;
    }
    m_fileSize = header->size;
    m_board.SetFileSize(m_fileSize);
    // The size is checked against the limit and the free space before any byte is written.
    if (m_fileSize > m_settings.sizeLimit || !DiskCanTake(m_settings.targetFolder, m_fileSize)) {
        TRACE("update: %s of %llu bytes is too large\n", name.c_str(), (unsigned long long)m_fileSize);
        m_board.SetStatus("file too large");
        return Step::Failed;
    }
    // A zero-size file gets no file at all; the peer's close then reports success.
    if (m_fileSize == 0)
        return Step::Done; // nothing to store
    m_target = m_settings.targetFolder + "/" + name;
    m_board.SetFilePath(m_target);
    // Create makes a hidden temporary file in the folder; m_target is the name it gets on Commit.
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
    // Bytes beyond the announced size are cut. With a 100-byte file, 60 bytes stored and a 50-byte
    // block, 40 are written, the file is committed and the other 10 are dropped.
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
    m_board.SetPeer("");
}
