/*
 * Starts and stops the SSH console of a context. A start loads the host key and then the
 * authorized keys, checks that there are users who could log in, then builds the server from them
 * and opens it; each refusal leaves its reason in failure. The report reads the same context to
 * tell where the console listens, or why it is closed.
 */
#include "SshContext.h"

#include "SshAuthorizedKeys.h"
#include "SshHostKey.h"
#include "basalt.h"

bool SshServerStart(SshContext* context)
{
    // A null context, a server that already exists or port 0 makes the start do nothing.
    if (!context || context->server || context->settings.port == 0)
        return false;
    context->failure.clear();
    SshHostKey hostKey;
    if (std::string refused = hostKey.Load(context->settings.hostKey); !refused.empty()) {
        context->failure = SshSettings::HOST_KEY.Refusal(hostKey.File(), refused);
        return false;
    }
    auto authorized = std::make_shared<SshAuthorizedKeys>();
    if (std::string refused = authorized->Load(context->settings.authorizedKeys); !refused.empty()) {
        context->failure = SshSettings::AUTHORIZED_KEYS.Refusal(context->settings.authorizedKeys, refused);
        return false;
    }
    // Checked only after both files have loaded, so a bad file is the failure reported even when
    // there is no project.
    if (!context->root || !context->login.accounts) {
        context->failure = "no project whose users could log in";
        return false;
    }
    context->hostKeyFile = hostKey.File();
    context->fingerprint = hostKey.Fingerprint();
    context->server = std::make_unique<SshServer>(context->root, context->idleTimeout, context->login,
                                                  SshKeys{hostKey.Take(), std::move(authorized)}, context->project);
    // Set before Open, so it stays nonzero while Open returns false and the server keeps retrying
    // in the background.
    context->running = 1;
    // The guard bounds the sessions by their kind and address.
    return context->server->Open(context->address, context->settings.port, PasswordDoorGuard::BOUNDS.Sessions());
}

void SshServerStop(SshContext* context)
{
    if (!context || !context->server)
        return;
    // Cleared before Close ends every session and the listener; the reset then destroys the
    // server.
    context->running = 0;
    context->server->Close();
    context->server.reset();
}

uint16_t SshServerPort(const SshContext* context)
{
    // Also 0 while the server exists but has not yet bound its port.
    return context && context->server && context->server->IsRunning() ? context->server->Port() : 0;
}

std::string SshServerReport(const SshContext* context)
{
    if (!context || context->settings.port == 0)
        return {};
    const std::string place = context->address + ":" + std::to_string(context->settings.port);
    if (!context->server)
        return "console (SSH) on " + place + " closed: " + context->failure;
    const uint16_t port = SshServerPort(context);
    return "console (SSH) " + std::string(port ? "listening on " : "not yet listening on ") + place +
           (port ? "" : " (retrying every second)") + ", host key " + context->hostKeyFile + " " + context->fingerprint;
}
