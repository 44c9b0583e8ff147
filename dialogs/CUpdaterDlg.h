#pragma once
// "Update Mode": while it is open the station receives project files from other stations, and
// the operator sends a file to another station. Modeless; it stops the receiver and deletes
// itself when it closes.

#include "CUpdateTransfer.h"
#include "UpdateTransfer.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CDocumentHost;
class CParamEdit;
class QLabel;
class QTimer;

class CUpdaterDlg : public QDialog {
public:
    // Control ids, used as the object names of the controls.
    static constexpr int IDD = 226;
    static constexpr int IDC_LOCAL_ADDRESSES = 1118;
    static constexpr int IDC_RECEIVER_STATUS = 1119;
    static constexpr int IDC_SEND_FILE = 1120;
    static constexpr int IDC_REMOTE_ADDRESS = 1121;
    static constexpr int IDC_SENDER_STATUS = 1122;
    static constexpr int IDC_NETWORK_CONNECTIONS = 1123;
    static constexpr int POLL_PERIOD_MS = 1000;
    static constexpr uint16_t DEFAULT_PORT = UPDATE_DEFAULT_PORT;

    using TransferFactory = std::function<std::unique_ptr<CUpdateTransfer>()>;

    // Starts the receiver on the port of the settings ("Settings", "UpdatePort").
    CUpdaterDlg(QWidget* parent, CDocumentHost& root, std::unique_ptr<CUpdateTransfer> transfer);
    ~CUpdaterDlg() override;

    // What `update=start` runs: opens the dialog modeless over `parent`, or leaves the one that is
    // open alone.
    static std::function<void()> MakeOpener(CDocumentHost& root, QWidget* parent,
                                            TransferFactory factory = CreateUpdateTransfer);

    uint16_t GetPort() const { return m_port; }
    // One look at the transfer service; the dialog's timer calls it once a second.
    void OnTimer();
    const QTimer* GetPollTimer() const { return m_timer; }

    void done(int result) override;

private:
    void BuildControls();
    void OnInitDialog();
    void OnSendFile();
    void OnNetworkConnections();
    void ShowPoll(const UpdatePollResult& result);
    void StopReceiver();

    CDocumentHost& m_root;
    std::unique_ptr<CUpdateTransfer> m_transfer;
    uint16_t m_port = DEFAULT_PORT;
    bool m_listening = false;
    std::string m_address;  // the address that took effect last (Enter or Tab)
    QLabel* m_localAddresses = nullptr;
    QLabel* m_receiverStatus = nullptr;
    QLabel* m_senderStatus = nullptr;
    CParamEdit* m_remoteAddress = nullptr;
    QTimer* m_timer = nullptr;
};
