#pragma once
// The receiving half of the project transfer: listens for peers and stores the file of one
// connection at a time in the target folder; further senders wait in the listen backlog until
// it has ended. A connection ends when its header is not complete within the idle limit, when
// it is silent that long, or when it moves fewer than `progressBytes` in a `progressWindow`.

#include "CProgressWindow.h"
#include "CTcpServer.h"
#include "UpdateTransfer.h"

class CPartialFile;

class CUpdateReceiver : public CTcpServer {
public:
    // `settings.targetFolder` is the resolved folder; the board outlives the receiver.
    CUpdateReceiver(UpdateStatusBoard& board, UpdateSettings settings);
    ~CUpdateReceiver() override;

    bool Start();

protected:
    void RunSession(CSocket& client) override;
    // The start's "Listen failed" no longer stands.
    void ListeningAfterRetry() override;

private:
    enum class Step { More, Done, Failed };
    using Clock = CProgressWindow::Clock;

    struct Limit {
        Clock::time_point at;
        const char* trace;
    };

    bool Complete() const;
    Limit NextLimit(Clock::time_point start, Clock::time_point lastData, const CProgressWindow& progress) const;

    Step Receive(const char* data, size_t size);
    Step TakeHeader();
    Step StoreData(const char* data, size_t size);
    void EndConnection(const char* status);

    UpdateStatusBoard& m_board;
    UpdateSettings m_settings;
    // State of the current connection; only the one session thread touches it.
    std::array<char, UPDATE_HEADER_SIZE> m_header{};
    uint64_t m_received = 0; // header included
    uint64_t m_fileSize = 0;
    std::string m_target;
    std::unique_ptr<CPartialFile> m_file;
};
