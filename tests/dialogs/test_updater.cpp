// Update Mode: what one look at the transfer service shows, the dialog around it driven by a
// test clock with a fake service, and one file sent through the real service to itself.
#include "../document/DocumentTestFixture.h"
#include "FakeUpdateTransfer.h"
#include "ScriptedFileChooser.h"

#include "CFakeCommandRunner.h"
#include "CNetworkAdapters.h"
#include "CParamEdit.h"
#include "CUpdaterDlg.h"
#include "UpdaterPoll.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace doctest;

namespace {

using Text = std::optional<std::string>;

// Builds a receiver snapshot of the kind the transfer service reports on each look.
UpdateStatus Receiver(bool changed, const std::string& status, const std::string& peer, const std::string& path)
{
    UpdateStatus receiver;
    receiver.changed = changed;
    receiver.status = status;
    receiver.peer = peer;
    receiver.filePath = path;
    return receiver;
}

UpdateStatus Sender(bool changed, const std::string& status)
{
    UpdateStatus sender;
    sender.changed = changed;
    sender.status = status;
    return sender;
}

TEST(UpdaterPoll, ReceiverTextsAndTheProjectLeftForTheNextStart)
{
    // An empty optional means that the field or setting is left as it is.
    const Text keep;
    struct Case {
        const char* what;
        UpdateStatus receiver;
        Text shown;
        Text lastProject;
    } cases[] = {
        {"nothing changed", Receiver(false, "success", "", "/p/Projects/Show.pn"), keep, keep},
        {"started", Receiver(true, "", "", ""), "Listening", keep},
        {"peer connected", Receiver(true, "", "10.0.0.9", ""), "Client 10.0.0.9", keep},
        {"peer writing a file", Receiver(true, "", "10.0.0.9", "/p/Projects/Show.pn"), keep, keep},
        {"bytes", Receiver(true, "4612 Bytes", "10.0.0.9", "/p/Projects/Show.pn"), "4612 Bytes", keep},
        {"project received", Receiver(true, "success", "", "/p/Projects/Show.pn"), "success", "/p/Projects/Show.pn"},
        {"upper-case extension", Receiver(true, "success", "", "/p/Projects/SHOW.PN"), "success", keep},
        {"archive", Receiver(true, "success", "", "/p/Projects/App.zip"), "success", keep},
        {"name hiding the extension", Receiver(true, "success", "", "/p/Projects/Show.pn.zip"), "success", keep},
        {"nothing but the extension", Receiver(true, "success", "", ".pn"), "success", ".pn"},
        {"too short to be a path", Receiver(true, "success", "", "pn"), "success", keep},
        {"project cut short", Receiver(true, "incomplete", "", "/p/Projects/Show.pn"), "incomplete", keep},
        {"read error", Receiver(true, "read error", "", "/p/Projects/Show.pn"), "read error", keep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty sender snapshot is unchanged, so the sender text stays empty in every case.
        const UpdatePollResult result = PollUpdateSnapshots(c.receiver, {});
        EXPECT_EQ(result.receiverText, c.shown);
        EXPECT_EQ(result.lastProject, c.lastProject);
        EXPECT_EQ(result.senderText, keep);
    }
}

TEST(UpdaterPoll, SenderTextShownOnlyWhenChanged)
{
    EXPECT_EQ(PollUpdateSnapshots({}, Sender(true, "sending ...")).senderText, Text("sending ..."));
    // A changed sender with an empty status yields an empty text, which clears the field; this is
    // not the same as leaving it alone.
    EXPECT_EQ(PollUpdateSnapshots({}, Sender(true, "")).senderText, Text(""));
    EXPECT_EQ(PollUpdateSnapshots({}, Sender(false, "success")).senderText, Text());
}

class UpdaterDialog : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // Network Connections runs its program through this fake, which records commands instead
        // of starting them.
        Doc().SetCommandRunner(m_runner);
    }
    void TearDown() override
    {
        // The QPointer is null if the dialog has already deleted itself, and deleting null does
        // nothing.
        delete m_dialog.data();
        DocumentTest::TearDown();
    }

    CUpdaterDlg& Open()
    {
        // The fake shares m_service with the test, so the test can set the snapshots and count
        // starts and stops.
        m_dialog = new CUpdaterDlg(nullptr, Doc(), std::make_unique<FakeUpdateTransfer>(m_service));
        return *m_dialog;
    }
    QString Shown(int id) const { return m_dialog->findChild<QLabel*>(QString::number(id))->text(); }
    CParamEdit* Address() const
    {
        return m_dialog->findChild<CParamEdit*>(QString::number(CUpdaterDlg::IDC_REMOTE_ADDRESS));
    }
    void Click(int id) const { m_dialog->findChild<QPushButton*>(QString::number(id))->click(); }

    // The state is shared so that it outlives the transfer object, and `destroyed` can still be
    // read once the dialog has gone.
    std::shared_ptr<FakeUpdateTransferState> m_service = std::make_shared<FakeUpdateTransferState>();
    std::shared_ptr<CFakeCommandRunner> m_runner = std::make_shared<CFakeCommandRunner>();
    QPointer<CUpdaterDlg> m_dialog;
};

TEST_F(UpdaterDialog, OpensListeningOnThePortOfTheSettings)
{
    struct Case {
        const char* value;  // nullptr: no value
        uint16_t port;
    } cases[] = {{nullptr, 21}, {"2121", 2121}, {"65535", 65535}, {"0", 21}, {"65536", 21}, {"ftp", 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(none)");
        // A value is written only when the case has one; the first case runs before anything has
        // been written.
        if (c.value)
            CSettingsProfile::WriteString("Settings", "UpdatePort", c.value);
        *m_service = {};
        CUpdaterDlg& dialog = Open();
        EXPECT_EQ(m_service->receiverStarts, std::vector<uint16_t>{c.port});
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Update Mode (using port " + std::to_string(c.port) + ")");
        delete m_dialog.data();
        EXPECT_EQ(m_service->receiverStops, 1) << "a dialog that goes away stops its receiver";
    }

    CUpdaterDlg& dialog = Open();
    EXPECT_EQ(Shown(CUpdaterDlg::IDC_LOCAL_ADDRESSES).toStdString(), "Local " + GetLocalAddressList());
    EXPECT_EQ(Address()->text(), "Enter Remote Address ...");
    // Before the first tick, the status fields show "-".
    EXPECT_EQ(Shown(CUpdaterDlg::IDC_RECEIVER_STATUS), "-");
    ASSERT_TRUE(dialog.GetPollTimer()->isActive());
    EXPECT_EQ(dialog.GetPollTimer()->interval(), 1000);
    // OnTimer is called directly instead of waiting a second for the timer; on the freshly reset
    // service, the first look shows "Listening".
    dialog.OnTimer();
    EXPECT_EQ(Shown(CUpdaterDlg::IDC_RECEIVER_STATUS), "Listening");
    EXPECT_EQ(Shown(CUpdaterDlg::IDC_SENDER_STATUS), "-");
}

TEST_F(UpdaterDialog, EachTickShowsWhatChangedAndRemembersAReceivedProject)
{
    CUpdaterDlg& dialog = Open();
    const std::string project = m_folder.file("Projects/Show.pn");
    struct Step {
        UpdateStatus receiver;
        UpdateStatus sender;
        const char* receiverShown;
        const char* senderShown;
        const char* lastProject;
    } steps[] = {
        {Receiver(true, "", "", ""), {}, "Listening", "-", ""},
        {Receiver(true, "", "station-2", ""), Sender(true, "connecting ..."), "Client station-2", "connecting ...", ""},
        {Receiver(true, "", "station-2", project), {}, "Client station-2", "connecting ...", ""},
        {Receiver(true, "4612 Bytes", "station-2", project), Sender(true, "sending ..."), "4612 Bytes", "sending ...", ""},
        // Unchanged contexts leave the fields as they are, whatever their texts say.
        {Receiver(false, "read error", "", ""), Sender(false, "no valid server ip"), "4612 Bytes", "sending ...", ""},
        {Receiver(true, "success", "", project), Sender(true, "success"), "success", "success", project.c_str()},
        {Receiver(true, "success", "", m_folder.file("Projects/App.zip")), {}, "success", "success", project.c_str()},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.receiverShown);
        m_service->receiver = step.receiver;
        m_service->sender = step.sender;
        dialog.OnTimer();
        EXPECT_EQ(Shown(CUpdaterDlg::IDC_RECEIVER_STATUS), step.receiverShown);
        EXPECT_EQ(Shown(CUpdaterDlg::IDC_SENDER_STATUS), step.senderShown);
        EXPECT_EQ(CSettingsProfile::ReadString("Settings", "LastProject"), step.lastProject);
        // The dialog's look clears the changed flags in the shared state, so the next tick starts
        // from unchanged snapshots.
        EXPECT_FALSE(m_service->receiver.changed || m_service->sender.changed) << "a look clears both flags";
    }
}

TEST_F(UpdaterDialog, SendsToTheAddressCommittedWithEnterOnly)
{
    ScriptedFileChooser chooser;
    const std::string file = m_folder.file("Projects/Show.pn");
    Open().show();
    CParamEdit* address = Address();

    // Typed without Enter: the address in effect is still the initial text.
    address->setFocus();
    address->selectAll();
    // Typed without Return, the text does not yet replace the address in effect.
    QTest::keyClicks(address, "10.0.0.7");
    chooser.reply = file;
    Click(CUpdaterDlg::IDC_SEND_FILE);
    ASSERT_EQ(chooser.asked.size(), 1u);
    const FILEDIALOGREQUEST& asked = chooser.asked.front();
    // The send chooser opens in the program's Projects folder and offers project files and
    // archives.
    EXPECT_EQ(asked.folder, a_MakeFullPathName(nullptr, "Projects"));
    EXPECT_EQ(asked.filters, "Project Files (*.pn);;Application Archivs (*.zip)");
    EXPECT_TRUE(asked.mustExist);
    using Sent = std::vector<std::pair<std::string, std::string>>;
    // The file goes to the initial placeholder text, because nothing has been committed yet.
    EXPECT_EQ(m_service->senders, (Sent{{"Enter Remote Address ...", file}}));
    EXPECT_EQ(address->text(), "Enter Remote Address ...");

    // Enter commits; Escape afterwards only brings the committed text back.
    address->selectAll();
    QTest::keyClicks(address, "station-3");
    QTest::keyClick(address, Qt::Key_Return);
    address->selectAll();
    QTest::keyClicks(address, "10.0.0.8");
    QTest::keyClick(address, Qt::Key_Escape);
    Click(CUpdaterDlg::IDC_SEND_FILE);
    EXPECT_EQ(m_service->senders, (Sent{{"Enter Remote Address ...", file}, {"station-3", file}}));

    // A cancelled chooser sends nothing.
    chooser.reply.reset();
    Click(CUpdaterDlg::IDC_SEND_FILE);
    EXPECT_EQ(m_service->senders.size(), 2u);
    // The QPointer is still set, so the Return presses inside the field did not close or delete
    // the dialog.
    EXPECT_TRUE(m_dialog) << "Enter in the field closes nothing";
}

TEST_F(UpdaterDialog, NetworkConnectionsRunsTheConfiguredProgram)
{
    Open();
    Click(CUpdaterDlg::IDC_NETWORK_CONNECTIONS);
    // The setting is split like a command line: the quoted program path becomes one argument, with
    // its quotes removed.
    CSettingsProfile::WriteString("Settings", "NetworkSettings", "\"/opt/net tool\" --connections");
    Click(CUpdaterDlg::IDC_NETWORK_CONNECTIONS);
    CSettingsProfile::WriteString("Settings", "NetworkSettings", "");
    Click(CUpdaterDlg::IDC_NETWORK_CONNECTIONS);
    using Argv = std::vector<std::string>;
    // With no setting, the default program runs; the empty setting runs nothing, so only two
    // commands are recorded.
    EXPECT_EQ(m_runner->Commands(), (std::vector<Argv>{{"nm-connection-editor"}, {"/opt/net tool", "--connections"}}));
    for (const CommandRequest& request : m_runner->Requests())
        EXPECT_EQ(request.waitMs, 0) << "the dialog never waits for the program";
    // The empty setting is reported in the trace instead of being run.
    EXPECT_TRUE(m_trace.contains("Network Connections: no program configured"));
}

TEST_F(UpdaterDialog, ClosingStopsTheReceiverAndDeletesTheDialog)
{
    // The cases are an accepted close, a rejected close, and -1, which stands for the window's
    // close box.
    for (int result : {int(QDialog::Accepted), int(QDialog::Rejected), -1}) {
        SCOPED_TRACE(result);
        *m_service = {};
        CUpdaterDlg& dialog = Open();
        dialog.show();
        if (result < 0)
            dialog.close();  // the close box
        else
            dialog.done(result);
        EXPECT_EQ(m_service->receiverStops, 1);
        EXPECT_FALSE(dialog.GetPollTimer()->isActive());
        // The dialog deletes itself later, so deferred deletions must be delivered before the
        // QPointer becomes null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(m_dialog);
        // Destroying the dialog after the close must not stop the receiver a second time.
        EXPECT_EQ(m_service->receiverStops, 1) << "stopped once";
        EXPECT_TRUE(m_service->destroyed) << "the service goes with the dialog";
    }
}

// A port that was free a moment ago: the system picks it, the socket gives it back.
uint16_t FreePort()
{
    // Binding to port 0 (sin_port was zero-initialised) makes the system choose a free port, which
    // getsockname then reads back.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    // Closing the socket releases the port so that the dialog's receiver can bind to it.
    close(probe);
    return ntohs(address.sin_port);
}

// Ticks the dialog's clock until `done`.
bool TickUntil(CUpdaterDlg& dialog, const std::function<bool()>& done)
{
    // Each round looks at the service once, then waits 10 ms so that the event loop can run the
    // transfer; the function returns true only after `done` holds.
    for (dialog.OnTimer(); !done(); dialog.OnTimer())
        QTest::qWait(10);
    return true;
}

TEST_F(UpdaterDialog, SendsAProjectToItselfThatOpensAtTheNextStart)
{
    ScriptedFileChooser chooser;
    const uint16_t port = FreePort();
    // The port is written before the dialog is built, because the dialog reads it when it starts
    // its receiver.
    CSettingsProfile::WriteInt("Settings", "UpdatePort", port);
    // This test uses the real transfer service instead of the fake, sending over the loopback
    // address to its own receiver.
    m_dialog = new CUpdaterDlg(nullptr, Doc(), CreateUpdateTransfer());
    m_folder.write("Outgoing/Show.pn", "layer=1,Main,,0xffffff,,\r\n");
    chooser.reply = m_folder.file("Outgoing/Show.pn");

    CParamEdit* address = Address();
    address->selectAll();
    QTest::keyClicks(address, "127.0.0.1");
    QTest::keyClick(address, Qt::Key_Return);
    Click(CUpdaterDlg::IDC_SEND_FILE);

    // A received project lands in the program's Projects folder under its own name.
    const std::string received = a_MakeFullPathName(nullptr, "Projects") + "/Show.pn";
    EXPECT_TRUE(TickUntil(*m_dialog, [&] {
        // Waiting on both conditions covers both ends: the sender has finished, and the receiver
        // has stored the project for the next start.
        return Shown(CUpdaterDlg::IDC_SENDER_STATUS) == "success" &&
               CSettingsProfile::ReadString("Settings", "LastProject") == received;
    })) << Shown(CUpdaterDlg::IDC_SENDER_STATUS).toStdString() << " / "
        << Shown(CUpdaterDlg::IDC_RECEIVER_STATUS).toStdString();
    // The received content must match the sent content byte for byte, including the CR LF line
    // end.
    EXPECT_EQ(m_folder.read("Projects/Show.pn"), "layer=1,Main,,0xffffff,,\r\n");
    EXPECT_EQ(m_dialog->windowTitle().toStdString(), "Update Mode (using port " + std::to_string(port) + ")");
}

}  // namespace
