#pragma once
// One FTP control connection: reads command lines, answers each with one reply, and runs
// transfers over data connections, to the client's PORT or EPRT address or from the client to a
// passive port (PASV, EPSV). AUTH TLS protects the control connection, PROT P the data
// connections.

#include "FtpControlChannel.h"
#include "FtpDataConnection.h"
#include "FtpPassiveListener.h"
#include "FtpProtection.h"
#include "FtpSettings.h"

#include <netinet/in.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>

class CFtpConnectionRegistry;
class CFtpRoot;
class CSocket;

class CFtpSession {
public:
    // `guarded` is the session's place with the password doors' guard; it outlives the session.
    CFtpSession(CSocket& socket, const FtpSettings& settings, const CFtpRoot& root,
                CFtpConnectionRegistry& registry, unsigned number, PasswordDoorGuard::Session& guarded);

    // Serves the connection until QUIT, a refused login, the client's end, an idle time-out, the
    // login time without a login or the server's stop.
    void Run();

private:
    struct CommandEntry;
    static const CommandEntry kCommands[];

    bool Reply(int code, const std::string& text);
    bool Receive();
    bool NextLine();
    bool Command(const std::string& line);
    void Consume(size_t count);

    bool Quit(const std::string&);
    bool User(const std::string& name);
    bool Pass(const std::string& password);
    bool Port(const std::string& address);
    bool Eprt(const std::string& address);
    bool Pasv(const std::string&);
    bool Epsv(const std::string& argument);
    bool Feat(const std::string&);
    bool Auth(const std::string& mechanism);
    bool Pbsz(const std::string& size);
    bool Prot(const std::string& level);
    bool Ccc(const std::string&);
    bool Answer(const FtpAnswer& answer);
    bool Syst(const std::string&);
    bool Noop(const std::string&);
    bool Opts(const std::string& option);
    bool Size(const std::string& file);
    bool Mdtm(const std::string& file);
    bool Rest(const std::string& offset);
    bool Pwd(const std::string&);
    bool Cwd(const std::string& directory);
    bool ListLong(const std::string&) { return List(true); }
    bool ListNames(const std::string&) { return List(false); }
    bool Retr(const std::string& file);
    bool Stor(const std::string& file);
    bool Type(const std::string& type);
    bool MakeDirectory(const std::string& directory);
    bool RemoveDirectory(const std::string& directory);
    bool Delete(const std::string& file);

    bool List(bool longForm);
    bool ActiveAddress(const std::optional<sockaddr_in>& address, const char* command);
    bool Passive(bool extended);
    std::optional<struct stat> PlainFile(const std::string& file) const;
    void SendFile(const std::string& path, int type, uint64_t offset);
    void ReceiveFile(const std::string& path, int type, uint64_t offset);
    std::unique_ptr<CFtpDataConnection> OpenData();
    void FinishTransfer(FtpTransferResult result);
    std::optional<std::string> ClientPath(const std::string& argument) const;
    bool CheckPassword(const std::string& password, PasswordDoorGuard::Guess& guess);
    void TraceAccept() const;

    CSocket& m_socket;
    CFtpControlChannel m_control;
    const FtpSettings& m_settings;
    const CFtpRoot& m_root;
    CFtpConnectionRegistry& m_registry;
    const unsigned m_number;
    PasswordDoorGuard::Session& m_guarded;
    sockaddr_in m_peer{};
    std::optional<sockaddr_in> m_dataAddress;
    CFtpProtection m_protection;
    std::unique_ptr<CFtpPassiveListener> m_passive;
    bool m_epsvOnly = false; // after EPSV ALL, no other way to a data connection
    uint64_t m_restart = 0;  // REST's offset for the next RETR or STOR
    char m_buffer[1024] = {};
    size_t m_fill = 0;
    bool m_skipLineFeed = false; // the last line ended in CR; an LF right after belongs to it
    std::string m_user;
    bool m_loggedIn = false;
    std::string m_currentDirectory = "\\";
    int m_type = 1; // 1 binary, 0 ASCII
};
