#pragma once
// One FTP control connection: reads command lines, answers each with one reply line, and runs
// transfers over data connections to the client's PORT address.

#include "FtpDataConnection.h"
#include "FtpSettings.h"

#include <netinet/in.h>

#include <memory>
#include <optional>
#include <string>

class CFtpConnectionRegistry;
class CFtpRoot;
class CSocket;

class CFtpSession {
public:
    CFtpSession(CSocket& socket, const FtpSettings& settings, const CFtpRoot& root,
                CFtpConnectionRegistry& registry, unsigned number);

    // Serves the connection until QUIT, a refused login, the client's end, an idle time-out or
    // the server's stop.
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
    bool Pwd(const std::string&);
    bool Cwd(const std::string& directory);
    bool ListLong(const std::string&) { return List(true); }
    bool ListNames(const std::string&) { return List(false); }
    bool Retr(const std::string& file);
    bool Stor(const std::string& file);
    bool TypeBinary(const std::string&);
    bool TypeAscii(const std::string&);
    bool MakeDirectory(const std::string& directory);
    bool RemoveDirectory(const std::string& directory);
    bool Delete(const std::string& file);

    bool List(bool longForm);
    void SendFile(const std::string& path, int type);
    void ReceiveFile(const std::string& path, int type);
    std::unique_ptr<CFtpDataConnection> OpenData();
    void FinishTransfer(FtpTransferResult result);
    std::optional<std::string> ClientPath(const std::string& argument) const;
    void WaitBeforeRefusal() const;
    void TraceAccept() const;

    CSocket& m_socket;
    const FtpSettings& m_settings;
    const CFtpRoot& m_root;
    CFtpConnectionRegistry& m_registry;
    const unsigned m_number;
    sockaddr_in m_peer{};
    std::optional<sockaddr_in> m_dataAddress;
    char m_buffer[1024] = {};
    size_t m_fill = 0;
    bool m_skipLineFeed = false; // the last line ended in CR; an LF right after belongs to it
    std::string m_user;
    bool m_loggedIn = false;
    std::string m_currentDirectory = "\\";
    int m_type = 1; // 1 binary, 0 ASCII
};
