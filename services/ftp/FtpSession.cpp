#include "FtpSession.h"

#include "CSocket.h"
#include "CTlsServerContext.h"
#include "FtpArguments.h"
#include "FtpConnectionRegistry.h"
#include "FtpListing.h"
#include "FtpPath.h"
#include "FtpRoot.h"
#include "PlainFile.h"
#include "WipedText.h"
#include "basalt.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// A reply line is shorter than this many bytes, line end included.
constexpr size_t kReplyLimit = 250;
constexpr size_t kReplyTextLimit = kReplyLimit - 1 - 6; // "ddd " and CR LF
constexpr size_t kMaxUserName = 127;
// The lowest port an active data connection may go to: below it are the host's own services.
constexpr uint16_t kLowestActivePort = 1024;

enum class Form {
    Exact,    // the line is the word
    Argument, // the word (ending in a blank), then the argument
    Ignored,  // the word, alone or followed by a blank and anything
};

// Echoes client text inside a reply, cut so that the whole reply stays within its limit.
std::string Quote(const std::string& before, const std::string& echoed, const std::string& after)
{
    const size_t fixed = before.size() + after.size();
    const size_t room = fixed < kReplyTextLimit ? kReplyTextLimit - fixed : 0;
    return before + echoed.substr(0, room) + after;
}

// What a reply may quote of a line it did not understand: never what follows a PASS, in any case.
std::string EchoedLine(const std::string& line)
{
    static constexpr size_t kPassWord = 4;
    return ::strncasecmp(line.c_str(), "PASS", kPassWord) == 0 ? line.substr(0, kPassWord) : line;
}

// The lines of the FEAT reply, each after a blank; those of TLS when it is on.
const char* const kFeatures[] = {"EPRT", "EPSV", "MDTM", "PASV", "REST STREAM", "SIZE", "UTF8"};
const char* const kTlsFeatures[] = {"AUTH TLS", "PBSZ", "PROT"};

// TYPE's arguments as clients send them: ASCII (non-print) and image, also as eight-bit bytes.
struct TypeEntry {
    const char* argument;
    int type;
};
const TypeEntry kTypes[] = {{"A", 0}, {"A N", 0}, {"I", 1}, {"L 8", 1}};

const char* TypeWord(int type)
{
    return type ? "BINARY" : "ASCII";
}

} // namespace

struct CFtpSession::CommandEntry {
    const char* word;
    Form form;
    bool needsLogin;
    bool (CFtpSession::*run)(const std::string& argument);
};

const CFtpSession::CommandEntry CFtpSession::kCommands[] = {
    {"QUIT", Form::Exact, false, &CFtpSession::Quit},
    {"USER ", Form::Argument, false, &CFtpSession::User},
    {"PASS ", Form::Argument, false, &CFtpSession::Pass},
    {"FEAT", Form::Exact, false, &CFtpSession::Feat},
    {"AUTH ", Form::Argument, false, &CFtpSession::Auth},
    {"PBSZ ", Form::Argument, false, &CFtpSession::Pbsz},
    {"PROT ", Form::Argument, false, &CFtpSession::Prot},
    {"CCC", Form::Exact, false, &CFtpSession::Ccc},
    {"SYST", Form::Exact, false, &CFtpSession::Syst},
    {"NOOP", Form::Exact, false, &CFtpSession::Noop},
    {"OPTS ", Form::Argument, false, &CFtpSession::Opts},
    {"PORT ", Form::Argument, true, &CFtpSession::Port},
    {"EPRT ", Form::Argument, true, &CFtpSession::Eprt},
    {"PASV", Form::Exact, true, &CFtpSession::Pasv},
    {"EPSV", Form::Exact, true, &CFtpSession::Epsv},
    {"EPSV ", Form::Argument, true, &CFtpSession::Epsv},
    {"REST ", Form::Argument, true, &CFtpSession::Rest},
    {"SIZE ", Form::Argument, true, &CFtpSession::Size},
    {"MDTM ", Form::Argument, true, &CFtpSession::Mdtm},
    {"PWD", Form::Exact, true, &CFtpSession::Pwd},
    {"XPWD", Form::Exact, true, &CFtpSession::Pwd},
    {"CWD ", Form::Argument, true, &CFtpSession::Cwd},
    {"LIST", Form::Ignored, true, &CFtpSession::ListLong},
    {"NLST", Form::Ignored, true, &CFtpSession::ListNames},
    {"RETR ", Form::Argument, true, &CFtpSession::Retr},
    {"STOR ", Form::Argument, true, &CFtpSession::Stor},
    {"TYPE ", Form::Argument, true, &CFtpSession::Type},
    {"MKD ", Form::Argument, true, &CFtpSession::MakeDirectory},
    {"XMKD ", Form::Argument, true, &CFtpSession::MakeDirectory},
    {"RMD ", Form::Argument, true, &CFtpSession::RemoveDirectory},
    {"XRMD ", Form::Argument, true, &CFtpSession::RemoveDirectory},
    {"DELE ", Form::Argument, true, &CFtpSession::Delete},
};

CFtpSession::CFtpSession(CSocket& socket, const FtpSettings& settings, const CFtpRoot& root,
                         CFtpConnectionRegistry& registry, unsigned number, PasswordDoorGuard::Session& guarded)
    : m_socket(socket), m_control(socket, registry, settings.connectTimeout), m_settings(settings), m_root(root),
      m_registry(registry), m_number(number), m_guarded(guarded), m_protection(settings.tls.mode)
{
    socklen_t length = sizeof m_peer;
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
    while (!m_registry.Stopping()) {
        // The port closes; the next transfer still answers that its connection never came.
        if (m_passive && m_passive->Expired())
            m_passive->Close();
        // Commands before a login don't keep a session: it has the login time.
        if (m_guarded.OutOfTime()) {
            Reply(421, "No login in time.");
            break;
        }
        int ready = m_control.WaitReadable(250);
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
    m_control.End();
}

bool CFtpSession::Reply(int code, const std::string& text)
{
    char head[8];
    snprintf(head, sizeof head, "%03d ", code);
    return m_control.Send(head + text.substr(0, kReplyTextLimit) + "\r\n");
}

bool CFtpSession::Answer(const FtpAnswer& answer)
{
    Reply(answer.code, answer.text);
    return true;
}

bool CFtpSession::Receive()
{
    if (m_fill == sizeof m_buffer)
        return false;
    const auto received = m_control.Receive(m_buffer + m_fill, sizeof m_buffer - m_fill);
    if (!received)
        return false;
    m_fill += *received;
    return true;
}

bool CFtpSession::NextLine()
{
    size_t start = 0;
    bool goOn = true;
    while (goOn) {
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
        if (m_buffer[end] == '\r') {
            if (start == m_fill)
                m_skipLineFeed = true;
            else if (m_buffer[start] == '\n')
                ++start;
        }
        const bool wasProtected = m_control.Protected();
        goOn = Command(line);
        Wipe(line);
        // What came in the clear after AUTH TLS is not obeyed: it may be a third party's.
        if (m_control.Protected() != wasProtected) {
            start = m_fill;
            m_skipLineFeed = false;
        }
    }
    Consume(start);
    return goOn;
}

void CFtpSession::Consume(size_t count)
{
    std::memmove(m_buffer, m_buffer + count, m_fill - count);
    m_fill -= count;
    // What was read may hold a password: leave nothing of it behind.
    Wipe(m_buffer + m_fill, sizeof m_buffer - m_fill);
}

// Command words in any case; the argument as sent.
bool CFtpSession::Command(const std::string& line)
{
    for (const auto& command : kCommands) {
        const size_t length = std::strlen(command.word);
        const bool word = line.size() >= length && ::strncasecmp(line.c_str(), command.word, length) == 0;
        bool matches = false;
        switch (command.form) {
        case Form::Exact:
            matches = word && line.size() == length;
            break;
        case Form::Argument:
            matches = word;
            break;
        case Form::Ignored:
            matches = word && (line.size() == length || line[length] == ' ');
            break;
        }
        if (!matches)
            continue;
        if (command.needsLogin && !m_loggedIn) {
            Reply(530, "Not logged in.");
            return true;
        }
        // The argument may be a password: its copy goes as the line does.
        std::string argument = command.form == Form::Argument ? line.substr(length) : std::string();
        const bool goOn = (this->*command.run)(argument);
        Wipe(argument);
        return goOn;
    }
    Reply(500, Quote("'", EchoedLine(line), "': command not understood"));
    return true;
}

bool CFtpSession::Quit(const std::string&)
{
    Reply(221, "Goodbye");
    return false;
}

bool CFtpSession::User(const std::string& name)
{
    if (!m_protection.MayLogIn())
        return Answer(CFtpProtection::LoginRefusal());
    m_user = name;
    Reply(331, Quote("Password required for ", name, "."));
    return true;
}

bool CFtpSession::Pass(const std::string& password)
{
    if (!m_protection.MayLogIn())
        return Answer(CFtpProtection::LoginRefusal());
    PasswordDoorGuard::Guess guess = m_guarded.Reserve();
    // A guess the address's budget holds no place for is not checked: the session ends
    // unanswered, so that no answer comes to a guess never tried.
    if (!guess.Granted())
        return false;
    if (!CheckPassword(password, guess)) {
        Reply(530, "Access denied");
        return false;
    }
    // With the project's logins only its administrator comes in; every system account that may
    // log in can change the program's folder, so each counts as one too.
    if (!m_guarded.LogIn(true)) {
        Reply(421, "Too many sessions logged in.");
        return false;
    }
    m_loggedIn = true;
    Reply(230, Quote("User ", m_user, " logged in."));
    return true;
}

// A failure is answered after its delay.
bool CFtpSession::CheckPassword(const std::string& password, PasswordDoorGuard::Guess& guess)
{
    LoginAccount account;
    if (m_user.size() <= kMaxUserName && m_settings.loginChecker
        && m_settings.loginChecker->Check(m_user, password, account)) {
        guess.Passed();
        return true;
    }
    guess.Failed([this] { return m_registry.Stopping(); });
    return false;
}

bool CFtpSession::Port(const std::string& address)
{
    return ActiveAddress(FtpParsePort(address), "PORT");
}

bool CFtpSession::Eprt(const std::string& address)
{
    if (FtpEprtOtherProtocol(address) && !m_epsvOnly) {
        Reply(522, "Network protocol not supported, use (1)");
        return true;
    }
    return ActiveAddress(FtpParseEprt(address), "EPRT");
}

// Only the client's own host, and there no port of its services: the server never connects
// elsewhere on a client's word.
bool CFtpSession::ActiveAddress(const std::optional<sockaddr_in>& address, const char* command)
{
    if (m_epsvOnly) {
        Reply(501, std::string(command) + " not allowed after EPSV ALL.");
        return true;
    }
    if (!address || ntohs(address->sin_port) < kLowestActivePort || m_peer.sin_family != AF_INET
        || address->sin_addr.s_addr != m_peer.sin_addr.s_addr) {
        Reply(500, std::string("Illegal ") + command + " command.");
        return true;
    }
    m_passive.reset();
    m_dataAddress = address;
    Reply(200, std::string(command) + " command successful.");
    return true;
}

bool CFtpSession::Pasv(const std::string&)
{
    if (m_epsvOnly) {
        Reply(501, "PASV not allowed after EPSV ALL.");
        return true;
    }
    return Passive(false);
}

bool CFtpSession::Epsv(const std::string& argument)
{
    switch (FtpParseEpsv(argument)) {
    case FtpEpsvRequest::Passive:
        return Passive(true);
    case FtpEpsvRequest::All:
        m_epsvOnly = true;
        Reply(200, "EPSV ALL command successful.");
        return true;
    case FtpEpsvRequest::OtherProtocol:
        Reply(522, "Network protocol not supported, use (1)");
        return true;
    case FtpEpsvRequest::Invalid:
        break;
    }
    Reply(501, Quote("'", argument, "': syntax error in EPSV's argument."));
    return true;
}

// A new passive port on the control connection's local address, for the next transfer.
bool CFtpSession::Passive(bool extended)
{
    m_passive.reset();
    m_dataAddress.reset();
    sockaddr_in local{};
    socklen_t length = sizeof local;
    auto listener = std::make_unique<CFtpPassiveListener>(m_registry, m_settings.passiveTimeout);
    if (::getsockname(m_socket.Fd(), reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET
        || !listener->Open(local, m_settings.passivePorts)) {
        Reply(425, "Can't open passive connection.");
        return true;
    }
    m_passive = std::move(listener);
    if (extended)
        Reply(229, FtpEpsvReplyText(ntohs(m_passive->Address().sin_port)));
    else
        Reply(227, FtpPasvReplyText(m_passive->Address()));
    return true;
}

bool CFtpSession::Feat(const std::string&)
{
    std::string reply = "211-Features:\r\n";
    for (const char* feature : kFeatures)
        reply += std::string(" ") + feature + "\r\n";
    if (m_settings.tls.mode != FtpTlsMode::Off)
        for (const char* feature : kTlsFeatures)
            reply += std::string(" ") + feature + "\r\n";
    m_control.Send(reply + "211 End\r\n");
    return true;
}

bool CFtpSession::Auth(const std::string& mechanism)
{
    const FtpAnswer answer = m_protection.Auth(mechanism, m_loggedIn);
    Reply(answer.code, answer.text);
    if (answer.code != 234)
        return true;
    // A user name given in the clear does not count.
    m_user.clear();
    if (!m_control.StartTls(*m_settings.tls.context)) {
        TRACE("ftp: TLS handshake of the control connection failed\n");
        return false;
    }
    m_protection.MarkSecured();
    return true;
}

bool CFtpSession::Pbsz(const std::string& size)
{
    return Answer(m_protection.Pbsz(size));
}

bool CFtpSession::Prot(const std::string& level)
{
    return Answer(m_protection.Prot(level));
}

bool CFtpSession::Ccc(const std::string&)
{
    return Answer(m_protection.Ccc());
}

bool CFtpSession::Syst(const std::string&)
{
    Reply(215, "UNIX Type: L8");
    return true;
}

bool CFtpSession::Noop(const std::string&)
{
    Reply(200, "NOOP command successful.");
    return true;
}

// File names go out as the folder holds them; UTF8 only tells the client so.
bool CFtpSession::Opts(const std::string& option)
{
    if (option == "UTF8" || option == "UTF8 ON")
        Reply(200, "UTF8 set to on.");
    else
        Reply(501, Quote("'", option, "': option not understood."));
    return true;
}

std::optional<struct stat> CFtpSession::PlainFile(const std::string& file) const
{
    auto path = ClientPath(file);
    auto target = path ? m_root.Resolve(*path) : std::nullopt;
    struct stat st {};
    if (target && ::stat(target->path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return st;
    return std::nullopt;
}

bool CFtpSession::Size(const std::string& file)
{
    if (auto st = PlainFile(file))
        Reply(213, std::to_string(static_cast<unsigned long long>(st->st_size)));
    else
        Reply(550, Quote("", file, ": not a plain file."));
    return true;
}

bool CFtpSession::Mdtm(const std::string& file)
{
    auto st = PlainFile(file);
    tm utc {};
    char text[32];
    if (st && ::gmtime_r(&st->st_mtime, &utc) && std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &utc) > 0)
        Reply(213, text);
    else
        Reply(550, Quote("", file, ": not a plain file."));
    return true;
}

bool CFtpSession::Rest(const std::string& offset)
{
    auto value = FtpParseRest(offset);
    if (!value) {
        Reply(501, Quote("'", offset, "': not a byte offset."));
        return true;
    }
    m_restart = *value;
    Reply(350, "Restarting at " + std::to_string(m_restart) + ". Send STORE or RETRIEVE.");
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

bool CFtpSession::Type(const std::string& type)
{
    for (const auto& entry : kTypes) {
        if (type == entry.argument) {
            m_type = entry.type;
            Reply(200, m_type ? "Type set to I" : "Type set to A");
            return true;
        }
    }
    Reply(504, Quote("Type ", type, " not implemented."));
    return true;
}

bool CFtpSession::MakeDirectory(const std::string& directory)
{
    auto path = ClientPath(directory);
    auto target = path ? m_root.Resolve(*path) : std::nullopt;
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
    if (target && !target->isRoot && ::lstat(target->entry.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)
        && ::unlink(target->entry.c_str()) == 0)
        Reply(250, "DELE command successful.");
    else
        Reply(550, Quote("", file, ": can't find the file."));
    return true;
}

bool CFtpSession::Retr(const std::string& file)
{
    const uint64_t offset = std::exchange(m_restart, 0);
    if (auto path = ClientPath(file))
        SendFile(*path, m_type, offset);
    else
        Reply(550, Quote("", file, ": can't find the file"));
    return true;
}

bool CFtpSession::Stor(const std::string& file)
{
    const uint64_t offset = std::exchange(m_restart, 0);
    if (auto path = ClientPath(file))
        ReceiveFile(*path, m_type, offset);
    else
        Reply(550, Quote("", file, ": can't open the file"));
    return true;
}

std::unique_ptr<CFtpDataConnection> CFtpSession::OpenData()
{
    if (!m_protection.MayOpenData()) {
        Answer(CFtpProtection::DataRefusal());
        return nullptr;
    }
    auto data = std::make_unique<CFtpDataConnection>(m_registry, m_settings.stallTimeout);
    FtpConnectResult result = FtpConnectResult::NoConnection;
    if (m_passive) {
        // One connection per passive port: the next transfer asks for a new one.
        result = data->Accept(*m_passive, m_peer.sin_addr);
        m_passive.reset();
        if (result != FtpConnectResult::Connected) {
            Reply(425, "Can't open data connection.");
            return nullptr;
        }
    } else if (m_dataAddress) {
        result = data->Connect(*m_dataAddress, m_settings.connectTimeout);
    }
    if (result == FtpConnectResult::Connected) {
        if (m_protection.ProtectData())
            data->Protect(*m_settings.tls.context);
        return data;
    }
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
    case FtpTransferResult::Stopped:
        Reply(426, "Connection closed; transfer aborted.");
        break;
    }
}

void CFtpSession::SendFile(const std::string& path, int type, uint64_t offset)
{
    auto target = m_root.Resolve(path);
    // Only a plain file: a FIFO or a device put in the folder can not hold the session in open().
    UniqueFd file = target ? OpenPlainFile(target->path.c_str(), O_RDONLY | O_NOFOLLOW) : UniqueFd();
    struct stat st {};
    if (!file.IsOpen() || ::fstat(file.Get(), &st) != 0 || ::lseek(file.Get(), off_t(offset), SEEK_SET) < 0) {
        Reply(550, Quote("", path, ": can't find the file"));
        return;
    }
    auto data = OpenData();
    if (!data)
        return;
    char size[32];
    snprintf(size, sizeof size, "(%llu bytes).", static_cast<unsigned long long>(st.st_size));
    Reply(150, Quote(std::string("Opening ") + TypeWord(type) + " mode data connection for ", path, size));
    FtpTransferResult result = data->SendFile(file.Get());
    file.Close();
    data->Close();
    FinishTransfer(result);
}

// The data connection first, with the protection it needs: a transfer that is refused leaves the
// file as it was.
void CFtpSession::ReceiveFile(const std::string& path, int type, uint64_t offset)
{
    auto target = m_root.Resolve(path);
    struct stat st {};
    const bool exists = target && ::lstat(target->entry.c_str(), &st) == 0;
    if (!target || target->isRoot || (exists ? !S_ISREG(st.st_mode) || offset > uint64_t(st.st_size) : offset > 0)) {
        Reply(550, Quote("", path, ": can't open the file"));
        return;
    }
    auto data = OpenData();
    if (!data)
        return;
    // The name itself is never followed when it is a link. After REST the upload goes on from the
    // offset, within what the file holds; otherwise it replaces the file.
    UniqueFd file = OpenPlainFile(target->entry.c_str(), O_WRONLY | O_NOFOLLOW | (offset ? 0 : O_CREAT));
    if (!file.IsOpen() || ::fstat(file.Get(), &st) != 0 || offset > uint64_t(st.st_size)
        || ::ftruncate(file.Get(), off_t(offset)) != 0 || ::lseek(file.Get(), off_t(offset), SEEK_SET) < 0) {
        data->Close();
        Reply(550, Quote("", path, ": can't open the file"));
        return;
    }
    Reply(150, Quote(std::string("Opening ") + TypeWord(type) + " mode data connection for ", path, "."));
    FtpTransferResult result = data->ReceiveFile(file.Get());
    if (!file.Close() && result == FtpTransferResult::Complete)
        result = FtpTransferResult::FileError;
    data->Close();
    FinishTransfer(result);
}

bool CFtpSession::List(bool longForm)
{
    auto target = m_root.Resolve(m_currentDirectory);
    std::string listing;
    if (!target || !FtpBuildListing(m_root, target->path, longForm, listing)) {
        Reply(451, "Local error in processing.");
        return true;
    }
    auto data = OpenData();
    if (!data)
        return true;
    char text[96];
    snprintf(text, sizeof text, "Opening ASCII mode data connection for \\TEMP\\%u.FTP(%llu bytes).", m_number,
             static_cast<unsigned long long>(listing.size()));
    Reply(150, text);
    FtpTransferResult result = data->SendText(listing);
    data->Close();
    FinishTransfer(result);
    return true;
}
