/*
 * Starts and stops the receiver and the sender for their contexts and sends buffers in full. Each
 * context owns its worker through a unique_ptr; the start functions reset the board's fields and
 * raise its changed flag before a worker runs, and the stop functions stop the worker before
 * dropping it, so its threads are joined first.
 */
#include "UpdateTransfer.h"

#include "CUpdateReceiver.h"
#include "CSettingsProfile.h"
#include "CUpdateSender.h"
#include "basalt.h"

#include <sys/socket.h>

#include <cerrno>

uint16_t ReadUpdatePort()
{
    const int port = CSettingsProfile::ReadInt(CSettingsProfile::SECTION, "UpdatePort", UPDATE_DEFAULT_PORT);
    // 0, 70000 or a negative value all fall back to UPDATE_DEFAULT_PORT, so a port read from the
    // settings is never 0.
    return port >= 1 && port <= 65535 ? static_cast<uint16_t>(port) : UPDATE_DEFAULT_PORT;
}

UpdateServerContext::UpdateServerContext() = default;

UpdateServerContext::~UpdateServerContext()
{
    UpdateServerStop(this);
}

uint16_t UpdateServerContext::ListeningPort() const
{
    return m_receiver ? m_receiver->Port() : 0;
}

bool UpdateServerContext::IsRunning() const
{
    return m_receiver != nullptr;
}

UpdateClientContext::UpdateClientContext() = default;

UpdateClientContext::~UpdateClientContext()
{
    UpdateClientStop(this);
}

bool UpdateClientContext::IsSending() const
{
    return m_sender && !m_sender->IsFinished();
}

int UpdateServerStart(UpdateServerContext* context)
{
    if (!context)
        return 0;
    if (context->m_receiver)
        return 1;
    // A copy, so the default target folder filled in here is not written back into
    // context->settings.
    UpdateSettings settings = context->settings;
    if (settings.targetFolder.empty())
        settings.targetFolder = a_MakeFullPathName(nullptr, "Projects");
    context->SetPeer("");
    context->SetFilePath("");
    // Raised even when peer and path were already empty, so the owner redraws after a start.
    context->MarkChanged();
    auto receiver = std::make_unique<CUpdateReceiver>(*context, settings);
    const bool listening = receiver->Start();
    if (!listening) {
        TRACE("update: couldn't listen on port %u\n", unsigned(settings.port));
        context->SetStatus("Listen failed (port " + std::to_string(settings.port) + ")");
    }
    // Kept while it retries the bind, so an address that comes up later is served.
    context->m_receiver = std::move(receiver);
    return listening ? 1 : 0;
}

void UpdateServerStop(UpdateServerContext* context)
{
    if (!context || !context->m_receiver)
        return;
    // Stopped while still owned, so its threads are joined before the object is destroyed.
    context->m_receiver->Stop();
    context->m_receiver.reset();
    context->SetPeer("");
    context->SetFilePath("");
    context->MarkChanged();
}

int UpdateClientStart(UpdateClientContext* context)
{
    if (!context || context->IsSending())
        return 0;
    // An earlier sender, finished by now given IsSending above, is destroyed here, and its
    // destructor joins its thread.
    context->m_sender.reset(); // joins the thread of the send before
    context->SetBytes(0);
    context->SetFileSize(0);
    context->MarkChanged();
    // The sender copies the address, path, port and resolver, so later changes to the context do
    // not touch a running send.
    context->m_sender = std::make_unique<CUpdateSender>(*context, context->serverAddress, context->filePath,
                                                        context->settings.port, context->resolve);
    if (!context->m_sender->Start()) {
        context->SetStatus("send failed");
        return 0;
    }
    return 1;
}

void UpdateClientStop(UpdateClientContext* context)
{
    if (context && context->m_sender) {
        context->m_sender->Stop();
        context->m_sender.reset();
    }
}

int UpdateSendAll(int socket, const char* buffer, size_t length)
{
    while (length > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE.
        ssize_t n = ::send(socket, buffer, length, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            TRACE("write error %d\r\n", errno);
            return 0;
        }
        if (n == 0) {
            TRACE("no bytes send %d\r\n", errno);
            continue;
        }
        // A partial send moves on by what went; 10000 bytes with 4096 sent leaves 5904 for the
        // next call.
        buffer += n;
        length -= size_t(n);
    }
    return 1;
}
