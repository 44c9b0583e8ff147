#include "FtpServer.h"

#include "FtpService.h"
#include "FtpSystemLoginChecker.h"
#include "basalt.h"

FtpServerContext::FtpServerContext() = default;

FtpServerContext::~FtpServerContext()
{
    FtpServerStop(this);
}

int FtpServerStart(FtpServerContext* context)
{
    if (!context)
        return 0;
    if (context->server && context->server->IsRunning())
        return 1;
    return FtpListen(context, context->settings.port);
}

int FtpListen(FtpServerContext* context, uint16_t port)
{
    FtpServerStop(context);
    FtpSettings settings = context->settings;
    settings.port = port;
    if (settings.rootFolder.empty())
        settings.rootFolder = a_GetProgramFolder();
    // The project's logins need the project: the owner gives their checker. Without one, nobody
    // logs in rather than the system's accounts.
    if (!settings.loginChecker && settings.login.mode == FtpLoginMode::System) {
        FtpAccountRules rules;
        rules.users = settings.login.users;
        settings.loginChecker = std::make_shared<CFtpSystemLoginChecker>(CreatePamLoginChecker(), std::move(rules));
    }
    auto server = std::make_unique<CFtpService>(std::move(settings));
    const bool listening = server->Start();
    if (!server->HasRoot())
        return 0;
    // Kept while it retries the bind, so an address that comes up later is served.
    context->listeningPort = server->Port();
    context->server = std::move(server);
    return listening ? 1 : 0;
}

void FtpServerStop(FtpServerContext* context)
{
    if (!context || !context->server)
        return;
    context->server->Stop();
    context->server.reset();
    context->listeningPort = 0;
}
