#pragma once
// Moving one project file from one station to another: a receiver that stores what a peer sends
// into the "Projects" folder below the program folder, and a sender that sends one file to a
// remote station. Each half runs on its own threads and reports only through its context, whose
// texts and counters are read under the context's lock (Snapshot) and whose changed flag the
// owner clears when it shows them (TakeChanges).
//
// The only message: a 4100-byte header (file size as unsigned 32-bit little-endian, then the
// sender's path of the file in 4096 bytes, NUL-terminated and NUL-filled), then the file's bytes.
//
// Receiver status texts: "" until a connection delivers data, "<n> Bytes" while data comes,
// "success", "incomplete" (the peer closed, or a time limit ended the connection, before the
// declared size arrived; the partial file is deleted and an earlier file of that name stays),
// "read error", "write error", "invalid file name", "file too large", "Listen failed (port <n>)".
// Sender status texts: "connecting ...", "sending ...", "success", "no valid server ip",
// "can't open file", "file too large", "connect failed", "send failed".

#include "CAddressLookup.h"
#include "UpdateFileHeader.h"
#include "UpdateStatusBoard.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class CUpdateReceiver;
class CUpdateSender;

constexpr uint16_t UPDATE_DEFAULT_PORT = 21;

// The receiver's port of the settings ("Settings", "UpdatePort"); a value no port can have gives
// the default.
uint16_t ReadUpdatePort();

// What the owner sets before a start.
struct UpdateSettings {
    uint16_t port = UPDATE_DEFAULT_PORT;       // the receiver listens on it (0: any free port), the sender connects to it
    // The header must be complete this long after the connection came, and a connection without
    // data this long is ended.
    std::chrono::milliseconds idleLimit{60000};
    // A transfer that receives fewer than progressBytes in any progressWindow is ended.
    std::chrono::milliseconds progressWindow{60000};
    uint64_t progressBytes = 64 * 1024;
    uint64_t sizeLimit = 0xFFFFFFFFull;         // the receiver refuses a declared file size above it
    std::string targetFolder;                   // receiver: empty means "Projects" below the program folder
    std::string listenAddress;                  // receiver: the local IPv4 address it binds; empty: every address
};

// The receiver's state: status, peer (the connected peer's name, "" when none), filePath (where
// the current file is stored, "" before), bytes (received on the current connection, header
// included), fileSize (the size its header declares).
class UpdateServerContext : public UpdateStatusBoard {
public:
    UpdateServerContext();
    ~UpdateServerContext(); // stops a running receiver and waits for its threads
    UpdateServerContext(const UpdateServerContext&) = delete;
    UpdateServerContext& operator=(const UpdateServerContext&) = delete;

    UpdateSettings settings;
    // The port the receiver listens on while it runs, 0 otherwise.
    uint16_t ListeningPort() const;
    bool IsRunning() const;

private:
    friend int UpdateServerStart(UpdateServerContext* context);
    friend void UpdateServerStop(UpdateServerContext* context);
    std::unique_ptr<CUpdateReceiver> m_receiver;
};

// The sender's state: status, filePath (the file being sent), bytes (file bytes sent), fileSize.
class UpdateClientContext : public UpdateStatusBoard {
public:
    UpdateClientContext();
    ~UpdateClientContext(); // ends a running sender and waits for it
    UpdateClientContext(const UpdateClientContext&) = delete;
    UpdateClientContext& operator=(const UpdateClientContext&) = delete;

    UpdateSettings settings;  // port only
    std::string serverAddress; // set by the owner before the start: dotted IPv4 address or host name
    std::string filePath;      // set by the owner before the start
    // How a host name is looked up; tests put in one that answers when they let it.
    CAddressLookup::Resolve resolve = CAddressLookup::SystemResolve;
    // True while a sender thread is still at work.
    bool IsSending() const;

private:
    friend int UpdateClientStart(UpdateClientContext* context);
    friend void UpdateClientStop(UpdateClientContext* context);
    std::unique_ptr<CUpdateSender> m_sender;
};

// Starts listening with the context's settings; 1 on success, 0 when it cannot listen (the status
// then says so). Starting a running receiver does nothing.
int UpdateServerStart(UpdateServerContext* context);
// Ends every connection (a partial file is deleted) and waits for every receiver thread; clears
// the peer text and file path. Safe on a context that never started.
void UpdateServerStop(UpdateServerContext* context);

// Sends context->filePath to context->serverAddress on its own thread; 1 when started, 0 while
// an earlier send of this context still runs (that send goes on), or when no stop signal could be
// made for the send ("send failed").
int UpdateClientStart(UpdateClientContext* context);
// Ends a running send and waits for its thread.
void UpdateClientStop(UpdateClientContext* context);

// Sends all `length` bytes on the socket; 1 when all went, 0 on the first failed send.
int UpdateSendAll(int socket, const char* buffer, size_t length);
