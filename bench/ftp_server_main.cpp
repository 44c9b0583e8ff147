// Runs the FTP server alone until SIGTERM or SIGINT, for measuring it against other servers
// (bench/ftp_vs_vsftpd.sh). Not a test.
//
//   ftp_server_main --port N --root DIR [--address A] (--user U --password P | --pam [SERVICE])
//                   [--certificate PEM --private-key PEM]   (TLS required)
//
// Prints "listening on port N" once the server accepts connections.
#include "CLoginChecker.h"
#include "FtpServer.h"
#include "FtpTlsSettings.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

// One account given on the command line.
class SingleAccountChecker : public CLoginChecker {
public:
    SingleAccountChecker(std::string user, std::string password)
        : m_user(std::move(user)), m_password(std::move(password))
    {
    }
    bool Check(const std::string& user, const std::string& password, LoginAccount& account) override
    {
        if (user != m_user || password != m_password)
            return false;
        account.user = user;
        return true;
    }

private:
    std::string m_user;
    std::string m_password;
};

int Usage()
{
    fprintf(stderr, "usage: ftp_server_main --port N --root DIR [--address A] "
                    "(--user U --password P | --pam [SERVICE]) [--certificate PEM --private-key PEM]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::map<std::string, std::string> options;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name.rfind("--", 0) != 0)
            return Usage();
        const bool hasValue = i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0;
        options[name.substr(2)] = hasValue ? argv[++i] : "";
    }
    if (!options.count("port") || !options.count("root"))
        return Usage();

    FtpServerContext context;
    context.settings.port = uint16_t(std::atoi(options["port"].c_str()));
    context.settings.rootFolder = options["root"];
    context.settings.address = options.count("address") ? options["address"] : "127.0.0.1";
    if (options.count("pam"))
        context.settings.loginChecker = CreatePamLoginChecker(options["pam"].empty() ? "login" : options["pam"]);
    else if (options.count("user") && options.count("password"))
        context.settings.loginChecker = std::make_shared<SingleAccountChecker>(options["user"], options["password"]);
    else
        return Usage();
    if (options.count("certificate") || options.count("private-key")) {
        const std::string refused =
            FtpLoadTls("required", options["certificate"], options["private-key"], context.settings.tls);
        if (!refused.empty()) {
            fprintf(stderr, "%s\n", refused.c_str());
            return 2;
        }
    }

    // Block the stop signals before any thread starts, so that only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    if (FtpServerStart(&context) != 1) {
        fprintf(stderr, "can not start the server on port %s\n", options["port"].c_str());
        return 1;
    }
    printf("listening on port %u\n", context.listeningPort);
    fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    FtpServerStop(&context);
    return 0;
}
