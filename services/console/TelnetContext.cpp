/*
 * Starts and stops the telnet console held in a `TelnetContext` and reports the port it listens
 * on.
 */
#include "TelnetContext.h"

#include "basalt.h"

bool TelnetServerStart(TelnetContext* context)
{
    // A second start while a server exists fails and leaves that server as it is.
    if (!context || context->server)
        return false;
    if (!context->root) {
        TRACE("telnet: no root object, the console does not start\n");
        return false;
    }
    context->server =
        std::make_unique<TelnetServer>(context->root, context->idleTimeout, context->login, context->project);
    // Set before `Open`, so it stays nonzero even when `Open` returns false.
    context->running = 1;
    // With the login asked for, the guard bounds the sessions by their kind and address.
    const size_t sessions =
        context->login.required ? PasswordDoorGuard::BOUNDS.Sessions() : TelnetContext::MAX_SESSIONS;
    return context->server->Open(context->address, context->port, sessions);
}

void TelnetServerStop(TelnetContext* context)
{
    if (!context || !context->server)
        return;
    // Cleared before `Close`, while the server still exists.
    context->running = 0;
    context->server->Close();
    context->server.reset();
}

uint16_t TelnetServerPort(const TelnetContext* context)
{
    // 0 when there is no server or it is not running.
    return context && context->server && context->server->IsRunning() ? context->server->Port() : 0;
}
