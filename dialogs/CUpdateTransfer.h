#pragma once
// The project-transfer service as the Update Mode dialog drives it: one receiver that listens
// while the dialog is open, one sender per "Send File ...", and their texts read together with
// their changed flags. Tests hand the dialog a fake.

#include "UpdaterPoll.h"

#include <cstdint>
#include <memory>
#include <string>

class CUpdateTransfer {
public:
    virtual ~CUpdateTransfer() = default;

    virtual void StartReceiver(uint16_t port) = 0;
    // Also when it never started; waits for the receiver's workers.
    virtual void StopReceiver() = 0;
    virtual void StartSender(const std::string& address, const std::string& path) = 0;

    // Reads the texts and clears the changed flag in one step.
    virtual UpdateStatus TakeReceiverChanges() = 0;
    virtual UpdateStatus TakeSenderChanges() = 0;
};

// The service on the system's sockets.
std::unique_ptr<CUpdateTransfer> CreateUpdateTransfer();
