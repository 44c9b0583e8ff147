/*
 * Serves one FTP control connection. Run waits for bytes in 250 ms steps, Receive appends them to
 * m_buffer, NextLine cuts out lines, and Command matches each line against kCommands, whose
 * handlers reply and return false to end the session. Every command except QUIT, USER and PASS
 * needs a successful PASS first. Transfers open an active data connection to the address a PORT
 * gave, which must be the client's own host, and each is answered through FinishTransfer. The
 * registry's stop ends the command loop and the refusal delay.
 */
#include "FtpSession.h"

#include "CSocket.h"
#include "FtpConnectionRegistry.h"
#include "FtpListing.h"
#include "FtpPath.h"
#include "FtpRoot.h"
#include "PlainFile.h"
#include "basalt.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A reply line is shorter than this many bytes, line end included.
constexpr size_t kReplyLimit = 250;
// Example: 250 − 1 − 6 = 243 bytes of text; with the 4-byte code head and CR LF added, a reply is
// at most 249 bytes.
constexpr size_t kReplyTextLimit = kReplyLimit - 1 - 6; // "ddd " and CR LF
constexpr size_t kMaxUserName = 127;

enum class Form {
    Exact,    // the line is the word
    Argument, // the word (ending in a blank), then the argument
    Ignored,  // the word, alone or followed by a blank and anything
};

// Echoes client text inside a reply, cut so that the whole reply stays within its limit.
std::string Quote(const std::string& before, const std::string& echoed, const std::string& after)
{
    // When the fixed text already fills the limit, the client's text is dropped. Example: "'" and
    // "': command not understood" take 26 bytes, leaving 217 for the echoed line.
    const size_t fixed = before.size() + after.size();
    const size_t room = fixed < kReplyTextLimit ? kReplyTextLimit - fixed : 0;
    return before + echoed.substr(0, room) + after;
}

// "h1,h2,h3,h4,p1,p2", each a decimal byte of at most three digits.
bool ParsePortFields(const std::string& text, unsigned char fields[6])
{
    size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        if (i > 0 && (pos >= text.size() || text[pos++] != ','))
            return false;
        const size_t start = pos;
        unsigned value = 0;
        // Each field has 1 to 3 digits and is at most 255, with single commas between fields and
        // nothing after the sixth. "1,2,3,4,0256,1" fails at the digit after "025", while
        // "10,0,0,5,4,1" gives port 4 × 256 + 1 = 1025.
        while (pos < text.size() && pos - start < 3 && text[pos] >= '0' && text[pos] <= '9')
            value = value * 10 + unsigned(text[pos++] - '0');
        if (pos == start || value > 255)
            return false;
        fields[i] = static_cast<unsigned char>(value);
    }
    return pos == text.size();
}

const char* TypeWord(int type)
{
    // Any nonzero type names BINARY.
    return type ? "BINARY" : "ASCII";
}

} // namespace

struct CFtpSession::CommandEntry {
    const char* word;
    Form form;
    bool needsLogin;
    // A handler gets the text after the word for the Argument form and an empty string otherwise;
    // it returns false to end the session.
    bool (CFtpSession::*run)(const std::string& argument);
};

// Matching is case-sensitive and the first entry that matches wins. Argument words end in a blank,
// so a bare "USER" is not understood, while "USER " gives an empty argument.
const CFtpSession::CommandEntry CFtpSession::kCommands[] = {
    {"QUIT", Form::Exact, false, &CFtpSession::Quit},
    {"USER ", Form::Argument, false, &CFtpSession::User},
    {"PASS ", Form::Argument, false, &CFtpSession::Pass},
    {"PORT ", Form::Argument, true, &CFtpSession::Port},
    {"PWD", Form::Exact, true, &CFtpSession::Pwd},
    {"XPWD", Form::Exact, true, &CFtpSession::Pwd},
    {"CWD ", Form::Argument, true, &CFtpSession::Cwd},
    {"LIST", Form::Ignored, true, &CFtpSession::ListLong},
    {"NLST", Form::Ignored, true, &CFtpSession::ListNames},
    {"RETR ", Form::Argument, true, &CFtpSession::Retr},
    {"STOR ", Form::Argument, true, &CFtpSession::Stor},
    {"TYPE I", Form::Exact, true, &CFtpSession::TypeBinary},
    {"TYPE A", Form::Exact, true, &CFtpSession::TypeAscii},
    {"XMKD ", Form::Argument, true, &CFtpSession::MakeDirectory},
    {"XRMD ", Form::Argument, true, &CFtpSession::RemoveDirectory},
    {"DELE ", Form::Argument, true, &CFtpSession::Delete},
};

CFtpSession::CFtpSession(CSocket& socket, const FtpSettings& settings, const CFtpRoot& root,
                         CFtpConnectionRegistry& registry, unsigned number)
    : m_socket(socket), m_settings(settings), m_root(root), m_registry(registry), m_number(number)
{
    socklen_t length = sizeof m_peer;
    // When getpeername fails, the peer stays zeroed; its family is then not AF_INET, so every PORT
    // is refused.
    if (::getpeername(m_socket.Fd(), reinterpret_cast<sockaddr*>(&m_peer), &length) != 0)
        m_peer = {};
}

void CFtpSession::TraceAccept() const
{
    // The dotted address only: a reverse look-up can wait for the resolver's time-out and would
    // hold the session, and the server's stop, that long.
    char host[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &m_peer.sin_addr, host, sizeof host);
    TRACE("ftp accepting %s\n", host);
}

void CFtpSession::Run()
{
    TraceAccept();
    if (!Reply(220, "FtpSvr"))
        return;
    auto lastCommand = Clock::now();
    // Idle time counts from the last bytes received, not from the last complete line; after
    // idleTimeout with none, a 421 reply ends the session.
    while (!m_registry.Stopping()) {
        int ready = m_socket.WaitReadable(250);
        if (ready < 0)
            break;
        if (ready == 0) {
            if (Clock::now() - lastCommand < m_settings.idleTimeout)
                continue;
            Reply(421, "Timeout.");
            break;
        }
        if (!Receive())
            break;
        lastCommand = Clock::now();
        if (!NextLine())
            break;
    }
}

bool CFtpSession::Reply(int code, const std::string& text)
{
    char head[8];
    snprintf(head, sizeof head, "%03d ", code);
    // Text past kReplyTextLimit is cut; the head holds a three-digit code, a blank and the
    // terminator.
    return m_socket.SendAll(head + text.substr(0, kReplyTextLimit) + "\r\n");
}

bool CFtpSession::Receive()
{
    // A buffer filled without a line end ends the session, and so do a closed peer and a failed
    // recv.
    if (m_fill == sizeof m_buffer)
        return false;
    for (;;) {
        ssize_t n = ::recv(m_socket.Fd(), m_buffer + m_fill, sizeof m_buffer - m_fill, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        m_fill += size_t(n);
        return true;
    }
}

bool CFtpSession::NextLine()
{
    size_t start = 0;
    bool goOn = true;
    while (goOn) {
        // A CR that ended the previous read may have its LF at the start of this one; that LF is
        // dropped, so a CR LF split across two reads counts as one line end.
        if (m_skipLineFeed && start < m_fill) {
            if (m_buffer[start] == '\n')
                ++start;
            m_skipLineFeed = false;
        }
        size_t end = start;
        while (end < m_fill && m_buffer[end] != '\r' && m_buffer[end] != '\n')
            ++end;
        if (end == m_fill)
            break;
        std::string line(m_buffer + start, end - start);
        start = end + 1;
        // CR, LF and CR LF each end one line, so "\n\n" yields an empty line, which Command
        // answers with 500.
        if (m_buffer[end] == '\r') {
            if (start == m_fill)
                m_skipLineFeed = true;
            else if (m_buffer[start] == '\n')
                ++start;
        }
        goOn = Command(line);
        // The copy may hold a password, so it is wiped once it has been handled.
        std::fill(line.begin(), line.end(), '\0');
    }
    // Lines after one whose handler returned false are left unhandled; the unfinished tail moves
    // to the front of the buffer.
    Consume(start);
    return goOn;
}

void CFtpSession::Consume(size_t count)
{
    std::memmove(m_buffer, m_buffer + count, m_fill - count);
    m_fill -= count;
    // What was read may hold a password: leave nothing of it behind.
    std::memset(m_buffer + m_fill, 0, sizeof m_buffer - m_fill);
}

bool CFtpSession::Command(const std::string& line)
{
    for (const auto& command : kCommands) {
        const size_t length = std::strlen(command.word);
        bool matches = false;
        switch (command.form) {
        case Form::Exact:
            matches = line == command.word;
            break;
        case Form::Argument:
            matches = line.compare(0, length, command.word) == 0;
            break;
        case Form::Ignored:
            matches = line.compare(0, length, command.word) == 0 && (line.size() == length || line[length] == ' ');
            break;
        }
        if (!matches)
            continue;
        // A command that needs a login is refused with 530, but the session goes on.
        if (command.needsLogin && !m_loggedIn) {
            Reply(530, "Not logged in.");
            return true;
        }
        return (this->*command.run)(command.form == Form::Argument ? line.substr(length) : std::string());
    }
    Reply(500, Quote("'", line, "': command not understood"));
    return true;
}

bool CFtpSession::Quit(const std::string&)
{
    Reply(221, "Goodbye");
    return false;
}

bool CFtpSession::User(const std::string& name)
{
    // Any name is stored here; it is checked only in Pass, and a later USER replaces it.
    m_user = name;
    Reply(331, Quote("Password required for ", name, "."));
    return true;
}

bool CFtpSession::Pass(const std::string& password)
{
    LoginAccount account;
    // A name longer than kMaxUserName, or a missing checker, refuses every password without
    // calling the checker.
    if (m_user.size() <= kMaxUserName && m_settings.loginChecker
        && m_settings.loginChecker->Check(m_user, password, account)) {
        m_loggedIn = true;
        Reply(230, Quote("User ", m_user, " logged in."));
        return true;
    }
    // The trace shows at most 64 characters of the name; a refusal waits for deniedDelay, answers
    // 530 and ends the session.
    TRACE("ftp: login refused for %.64s\n", m_user.c_str());
    WaitBeforeRefusal();
    Reply(530, "Access denied");
    return false;
}

void CFtpSession::WaitBeforeRefusal() const
{
    const auto until = Clock::now() + m_settings.deniedDelay;
    // Sleeps in slices of at most 50 ms so that the server's stop cuts the delay short.
    while (Clock::now() < until && !m_registry.Stopping())
        std::this_thread::sleep_for(std::min<Clock::duration>(until - Clock::now(), std::chrono::milliseconds(50)));
}

bool CFtpSession::Port(const std::string& address)
{
    unsigned char fields[6];
    sockaddr_in data{};
    data.sin_family = AF_INET;
    const bool parsed = ParsePortFields(address, fields);
    if (parsed) {
        std::memcpy(&data.sin_addr, fields, 4);
        data.sin_port = htons(uint16_t(fields[4] * 256 + fields[5]));
    }
    // Only the client's own host: the server never connects elsewhere on a client's word.
    if (!parsed || data.sin_port == 0 || m_peer.sin_family != AF_INET
        || data.sin_addr.s_addr != m_peer.sin_addr.s_addr) {
        Reply(500, "Illegal PORT command.");
        return true;
    }
    // The address is kept for every later transfer until another PORT replaces it; a refused PORT
    // leaves the previous address in place.
    m_dataAddress = data;
    Reply(200, "PORT command successful.");
    return true;
}

bool CFtpSession::Pwd(const std::string&)
{
    Reply(257, "\"" + FtpDisplayPath(m_currentDirectory) + "\" is current directory.");
    return true;
}

std::optional<std::string> CFtpSession::ClientPath(const std::string& argument) const
{
    return FtpResolvePath(m_currentDirectory, argument);
}

bool CFtpSession::Cwd(const std::string& directory)
{
    auto path = ClientPath(directory);
    // A path that can't be resolved, or a target that is not a directory once stat has followed
    // any links, leaves the directory unchanged; the client's form of the path is the one stored.
    auto target = path ? m_root.Resolve(*path) : std::nullopt;
    struct stat st {};
    if (target && ::stat(target->path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        m_currentDirectory = *path;
        Reply(250, "CWD command successful.");
    } else {
        Reply(550, Quote("", directory, ": can't find the directory."));
    }
    return true;
}

bool CFtpSession::TypeBinary(const std::string&)
{
    m_type = 1;
    Reply(200, "Type set to I");
    return true;
}

bool CFtpSession::TypeAscii(const std::string&)
{
    m_type = 0;
    Reply(200, "Type set to A");
    return true;
}

bool CFtpSession::MakeDirectory(const std::string& directory)
{
    auto path = ClientPath(directory);
    auto target = path ? m_root.Resolve(*path) : std::nullopt;
    // Creation and removal use the target's entry, as DELE and STOR do, while CWD, RETR and
    // listings use its path; each of these writing commands refuses the root itself.
    if (target && !target->isRoot && ::mkdir(target->entry.c_str(), 0777) == 0)
        Reply(257, "MKD command successful.");
    else
        Reply(550, Quote("", directory, ": can't create a file when that file already exists."));
    return true;
}

bool CFtpSession::RemoveDirectory(const std::string& directory)
{
    auto path = ClientPath(directory);
    auto target = path ? m_root.Resolve(*path) : std::nullopt;
    if (target && !target->isRoot && ::rmdir(target->entry.c_str()) == 0)
        Reply(250, "RMD command successful.");
    else
        Reply(550, Quote("", directory, ": can't find the file."));
    return true;
}

bool CFtpSession::Delete(const std::string& file)
{
    auto path = ClientPath(file);
    auto target = path ? m_root.Resolve(*path) : std::nullopt;
    struct stat st {};
    // lstat does not follow a link, so a link is removed itself, even a link to a directory;
    // directories themselves are refused.
    if (target && !target->isRoot && ::lstat(target->entry.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)
        && ::unlink(target->entry.c_str()) == 0)
        Reply(250, "DELE command successful.");
    else
        Reply(550, Quote("", file, ": can't find the file."));
    return true;
}

bool CFtpSession::Retr(const std::string& file)
{
    if (auto path = ClientPath(file))
        SendFile(*path, m_type);
    else
        Reply(550, Quote("", file, ": can't find the file"));
    return true;
}

bool CFtpSession::Stor(const std::string& file)
{
    if (auto path = ClientPath(file))
        ReceiveFile(*path, m_type);
    else
        Reply(550, Quote("", file, ": can't open the file"));
    return true;
}

std::unique_ptr<CFtpDataConnection> CFtpSession::OpenData()
{
    auto data = std::make_unique<CFtpDataConnection>(m_registry, m_settings.stallTimeout);
    FtpConnectResult result = FtpConnectResult::NoConnection;
    // Without an earlier PORT the result stays NoConnection, and the client is told "can't connect
    // socket".
    if (m_dataAddress)
        result = data->Connect(*m_dataAddress, m_settings.connectTimeout);
    if (result == FtpConnectResult::Connected)
        return data;
    Reply(500, result == FtpConnectResult::NoSocket ? "can't open socket" : "can't connect socket");
    return nullptr;
}

void CFtpSession::FinishTransfer(FtpTransferResult result)
{
    switch (result) {
    case FtpTransferResult::Complete:
        Reply(226, "Transfer complete.");
        break;
    case FtpTransferResult::FileError:
        Reply(451, "Local error in processing.");
        break;
    case FtpTransferResult::DataError:
    // A stop during the transfer is answered as an aborted connection, the same way as a data
    // error.
    case FtpTransferResult::Stopped:
        Reply(426, "Connection closed; transfer aborted.");
        break;
    }
}

void CFtpSession::SendFile(const std::string& path, int type)
{
    auto target = m_root.Resolve(path);
    // Only a plain file: a FIFO or a device put in the folder can not hold the session in open().
    UniqueFd file = target ? OpenPlainFile(target->path.c_str(), O_RDONLY | O_NOFOLLOW) : UniqueFd();
    struct stat st {};
    // A file that is missing or can't be opened is answered with 550 before any data connection is
    // made.
    if (!file.IsOpen() || ::fstat(file.Get(), &st) != 0) {
        Reply(550, Quote("", path, ": can't find the file"));
        return;
    }
    auto data = OpenData();
    if (!data)
        return;
    char size[32];
    snprintf(size, sizeof size, "(%llu bytes).", static_cast<unsigned long long>(st.st_size));
    // The type only chooses the word in this reply; the size is the one fstat gave before the
    // transfer.
    Reply(150, Quote(std::string("Opening ") + TypeWord(type) + " mode data connection for ", path, size));
    FtpTransferResult result = data->SendFile(file.Get());
    // The file and the data connection are both closed before the final reply.
    file.Close();
    data->Close();
    FinishTransfer(result);
}

void CFtpSession::ReceiveFile(const std::string& path, int type)
{
    auto target = m_root.Resolve(path);
    // The name itself is never followed when it is a link.
    UniqueFd file = target && !target->isRoot ? OpenPlainFile(target->entry.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW)
                                              : UniqueFd();
    // The file is opened without O_TRUNC and emptied afterwards; if either step fails, the reply
    // is 550 and no connection is made.
    if (!file.IsOpen() || ::ftruncate(file.Get(), 0) != 0) {
        Reply(550, Quote("", path, ": can't open the file"));
        return;
    }
    auto data = OpenData();
    if (!data)
        return;
    Reply(150, Quote(std::string("Opening ") + TypeWord(type) + " mode data connection for ", path, "."));
    FtpTransferResult result = data->ReceiveFile(file.Get());
    // A failed close turns a complete transfer into a local error, answered with 451.
    if (!file.Close() && result == FtpTransferResult::Complete)
        result = FtpTransferResult::FileError;
    data->Close();
    FinishTransfer(result);
}

bool CFtpSession::List(bool longForm)
{
    auto target = m_root.Resolve(m_currentDirectory);
    std::string listing;
    // The whole listing is built in memory before the data connection opens; if building it fails,
    // the reply is 451 and no connection is made.
    if (!target || !FtpBuildListing(m_root, target->path, longForm, listing)) {
        Reply(451, "Local error in processing.");
        return true;
    }
    auto data = OpenData();
    if (!data)
        return true;
    char text[96];
    // snprintf cuts the reply text to the buffer if it would not fit.
    snprintf(text, sizeof text, "Opening ASCII mode data connection for \\TEMP\\%u.FTP(%llu bytes).", m_number,
             static_cast<unsigned long long>(listing.size()));
    Reply(150, text);
    FtpTransferResult result = data->SendText(listing);
    data->Close();
    FinishTransfer(result);
    return true;
}
