/*
 * Runs the modeless Update Mode dialog around a CUpdateTransfer. Construction builds the controls,
 * reads the port, starts the receiver and starts a one-second timer. Each tick takes both
 * services' changes and shows them. Sending pairs the last committed remote address with a chosen
 * project or archive file. StopReceiver is reached from done() and again from the destructor; it
 * stops the timer each time but stops the receiver only once, guarded by m_listening. MakeOpener
 * keeps at most one dialog alive through a shared QPointer.
 */
#include "CUpdaterDlg.h"

#include "CDocumentHost.h"
#include "CNetworkAdapters.h"
#include "CParamEdit.h"
#include "CSettingsProfile.h"
#include "DialogStyle.h"
#include "FileChooser.h"
#include "ProgramCommands.h"
#include "UpdateTransfer.h"
#include "basalt.h"

#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

// The remote field's first text; it is also the first value of m_address.
constexpr const char INITIAL_ADDRESS[] = "Enter Remote Address ...";
constexpr int FIELD_WIDTH = 231;

QLabel* AddStatus(QVBoxLayout* layout, int id)
{
    // Status labels read "-" until a poll result or the address list replaces them.
    auto* label = Named(new QLabel("-"), id);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(FIELD_WIDTH);
    layout->addWidget(label);
    return label;
}

QPushButton* AddButton(QVBoxLayout* layout, int id, const char* text)
{
    auto* button = Named(new QPushButton(text), id);
    // autoDefault is off so that Enter never presses these buttons.
    button->setAutoDefault(false);
    layout->addWidget(button);
    return button;
}

}  // namespace

// A tool window with only title and close hints. WA_DeleteOnClose deletes it when it closes, and
// that runs the destructor.
CUpdaterDlg::CUpdaterDlg(QWidget* parent, CDocumentHost& root, std::unique_ptr<CUpdateTransfer> transfer)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_root(root),
      m_transfer(std::move(transfer))
{
    setObjectName(QString::number(IDD));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    BuildControls();
    OnInitDialog();
}

CUpdaterDlg::~CUpdaterDlg()
{
    // Also when the dialog goes with its parent and never closed.
    StopReceiver();
}

// std::exchange clears m_listening as it reads it, so done() followed by the destructor stops the
// receiver once; stopping an already stopped QTimer does nothing.
void CUpdaterDlg::StopReceiver()
{
    m_timer->stop();
    if (std::exchange(m_listening, false))
        m_transfer->StopReceiver();
}

void CUpdaterDlg::BuildControls()
{
    auto* layout = new QVBoxLayout(this);

    auto* local = new QGroupBox("Local Update");
    auto* localLayout = new QVBoxLayout(local);
    m_localAddresses = AddStatus(localLayout, IDC_LOCAL_ADDRESSES);
    m_receiverStatus = AddStatus(localLayout, IDC_RECEIVER_STATUS);
    auto* network = AddButton(localLayout, IDC_NETWORK_CONNECTIONS, "Network Connections");
    connect(network, &QPushButton::clicked, this, [this] { OnNetworkConnections(); });
    layout->addWidget(local);

    auto* remote = new QGroupBox("Remote Update");
    auto* remoteLayout = new QVBoxLayout(remote);
    m_remoteAddress = Named(new CParamEdit, IDC_REMOTE_ADDRESS);
    m_remoteAddress->setAlignment(Qt::AlignCenter);
    m_remoteAddress->setMinimumWidth(FIELD_WIDTH);
    // Edit fields draw their text on the framework's brush 1.
    QPalette palette = m_remoteAddress->palette();
    palette.setBrush(QPalette::Base, *a_GetObject(1));
    m_remoteAddress->setPalette(palette);
    // m_address changes only through a commit here; text that is only typed never reaches it.
    connect(m_remoteAddress, &CParamEdit::committed, this,
            [this] { m_address = a_QStringToAnsi(m_remoteAddress->text()); });
    remoteLayout->addWidget(m_remoteAddress);
    auto* send = AddButton(remoteLayout, IDC_SEND_FILE, "Send File ...");
    remoteLayout->setAlignment(send, Qt::AlignLeft);
    connect(send, &QPushButton::clicked, this, [this] { OnSendFile(); });
    m_senderStatus = AddStatus(remoteLayout, IDC_SENDER_STATUS);
    layout->addWidget(remote);

    // Parented to the dialog so Qt deletes it with the dialog; it starts only in OnInitDialog.
    m_timer = new QTimer(this);
    m_timer->setInterval(POLL_PERIOD_MS);
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
}

// The receiver starts before the timer, so the first tick already has a receiver to read.
// m_listening is set right after, so StopReceiver knows there is one to stop. For a port of 5000
// the title reads "Update Mode (using port 5000)".
void CUpdaterDlg::OnInitDialog()
{
    m_localAddresses->setText(a_AnsiToQString("Local " + GetLocalAddressList()));
    m_address = INITIAL_ADDRESS;
    m_remoteAddress->SetWindowText(m_address);
    m_port = ReadUpdatePort();
    m_transfer->StartReceiver(m_port);
    m_listening = true;
    m_timer->start();
    setWindowTitle(QString("Update Mode (using port %1)").arg(m_port));
}

void CUpdaterDlg::OnTimer()
{
    // Both Take calls clear their changed flags, so each change reaches PollUpdateSnapshots once.
    ShowPoll(PollUpdateSnapshots(m_transfer->TakeReceiverChanges(), m_transfer->TakeSenderChanges()));
}

// Each part of the result is optional: a missing text leaves its label alone, and a present
// lastProject is written to the settings under "LastProject".
void CUpdaterDlg::ShowPoll(const UpdatePollResult& result)
{
    if (result.lastProject)
        CSettingsProfile::WriteString(CSettingsProfile::SECTION, "LastProject", *result.lastProject);
    if (result.receiverText)
        m_receiverStatus->setText(a_AnsiToQString(*result.receiverText));
    if (result.senderText)
        m_senderStatus->setText(a_AnsiToQString(*result.senderText));
}

// The chooser starts in the program's Projects folder and accepts only existing .pn or .zip files.
// The QPointer drops the result if the dialog was deleted while the chooser ran.
void CUpdaterDlg::OnSendFile()
{
    FILECHOICE choice;
    choice.title = "Open";
    choice.folder = a_MakeFullPathName(nullptr, "Projects");
    choice.filters = {{"Project Files (*.pn)", "*.pn"}, {"Application Archivs (*.zip)", "*.zip"}};
    choice.mustExist = true;
    const QPointer<CUpdaterDlg> alive(this);
    const std::optional<std::string> path = ChooseFileToOpen(choice);
    if (!alive || !path)
        return;
    // What the field shows but the operator never committed does not count.
    m_remoteAddress->SetWindowText(m_address);
    // The send uses m_address, not the field's text; resetting the field first makes it show the
    // address actually used.
    m_transfer->StartSender(m_address, *path);
}

void CUpdaterDlg::OnNetworkConnections()
{
    StartProgram(&m_root, "Network Connections", ConfiguredCommand("NetworkSettings", {"nm-connection-editor"}));
}

// Accept, reject and the close button all end here, so the receiver stops before the dialog closes
// and, through WA_DeleteOnClose, is deleted.
void CUpdaterDlg::done(int result)
{
    StopReceiver();
    QDialog::done(result);
}

// Every copy of the returned function shares one QPointer, so all copies agree on the one dialog.
// Once Qt deletes the dialog, the pointer reads null and the next call opens a new dialog with a
// fresh transfer from the factory. root is captured by reference and must outlive the function.
// parent is held through a QPointer, so a deleted parent yields a dialog without a parent.
std::function<void()> CUpdaterDlg::MakeOpener(CDocumentHost& root, QWidget* parent, TransferFactory factory)
{
    // The one dialog; the pointer clears itself when the dialog is deleted.
    auto open = std::make_shared<QPointer<CUpdaterDlg>>();
    return [&root, parent = QPointer<QWidget>(parent), factory = std::move(factory), open] {
        if (*open)
            return;
        *open = new CUpdaterDlg(parent, root, factory());
        (*open)->show();
    };
}
