// The Update Mode dialog's transfer service on the receiver's and sender's contexts.
#include "CUpdateTransfer.h"

#include "ListenSettings.h"
#include "UpdateTransfer.h"

namespace {

class CContextUpdateTransfer : public CUpdateTransfer {
public:
    void StartReceiver(uint16_t port) override
    {
        m_server.settings.port = port;
        m_server.settings.listenAddress = ListenSettings::ReadOrThisHost().address;
        m_client.settings.port = port;
        UpdateServerStart(&m_server);
    }
    void StopReceiver() override { UpdateServerStop(&m_server); }
    void StartSender(const std::string& address, const std::string& path) override
    {
        // A send still under way keeps its address and file; the new one is not started.
        if (m_client.IsSending())
            return;
        m_client.serverAddress = address;
        m_client.filePath = path;
        UpdateClientStart(&m_client);
    }
    UpdateStatus TakeReceiverChanges() override { return m_server.TakeChanges(); }
    UpdateStatus TakeSenderChanges() override { return m_client.TakeChanges(); }

private:
    // The sender goes first: each context waits for its own workers.
    UpdateServerContext m_server;
    UpdateClientContext m_client;
};

}  // namespace

std::unique_ptr<CUpdateTransfer> CreateUpdateTransfer()
{
    return std::make_unique<CContextUpdateTransfer>();
}
