#pragma once
// A transfer service for the Update Mode dialog's tests: no sockets; the test sets the texts the
// dialog's next look finds, and reads what the dialog asked for.

#include "CUpdateTransfer.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct FakeUpdateTransferState {
    std::vector<uint16_t> receiverStarts;
    int receiverStops = 0;
    std::vector<std::pair<std::string, std::string>> senders;  // (address, path)
    UpdateStatus receiver;
    UpdateStatus sender;
    bool destroyed = false;
};

class FakeUpdateTransfer : public CUpdateTransfer {
public:
    explicit FakeUpdateTransfer(std::shared_ptr<FakeUpdateTransferState> state) : m_state(std::move(state)) {}
    ~FakeUpdateTransfer() override { m_state->destroyed = true; }

    void StartReceiver(uint16_t port) override
    {
        m_state->receiverStarts.push_back(port);
        m_state->receiver.changed = true;  // as the service does when it starts
    }
    void StopReceiver() override { ++m_state->receiverStops; }
    void StartSender(const std::string& address, const std::string& path) override
    {
        m_state->senders.emplace_back(address, path);
    }
    UpdateStatus TakeReceiverChanges() override { return Take(m_state->receiver); }
    UpdateStatus TakeSenderChanges() override { return Take(m_state->sender); }

private:
    static UpdateStatus Take(UpdateStatus& held)
    {
        UpdateStatus taken = held;
        held.changed = false;
        return taken;
    }

    std::shared_ptr<FakeUpdateTransferState> m_state;
};
