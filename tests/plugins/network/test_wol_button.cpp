// The Wake-on-LAN button, placed from project lines: its keywords, its faces, its property
// dialog and, inside a network namespace of its own, the magic packet and the probe.
#include "network/CWolButtonDlg.h"
#include "ControlPage.h"
#include "network/IcmpProbe.h"
#include "network/MagicPacket.h"
#include "NetworkNamespace.h"
#include "network/WOLBUTTONPROPERTIES.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace {

// The property dialog's list is expected to hold only Wol1 and Wol2, so the LOUDSPEAKER line puts
// a control of another kind on the page that the list must leave out.
const char kButtons[] =
    "control=0x00000000 WOLBUTTON \"Wol1\" 0x50000000 10,20,80x30\n"
    "control=0x00000000 WOLBUTTON \"Wol2\" 0x50000000 110,20,80x30\n"
    "control=0x00000000 LOUDSPEAKER \"Speaker1\" 0x50000000 210,20,80x30\n";

// Each test starts with these three controls loaded and the first button at hand. The three module
// entries let a test reach the dialog object behind a window handle, the button the dialog is
// editing, and whether the button's probe runs.
class WolButton : public ControlPage {
protected:
    void SetUp() override
    {
        ControlPage::SetUp();
        // The window only exists once the lines are loaded, so Load comes before Window. On
        // failure the trace lines are printed to show what the loader reported.
        Load(kButtons);
        wol = Window("Wol1");
        ASSERT_NE(wol, nullptr) << testing::PrintToString(trace.lines());
        // The button's code is the module's: it is reached through the loaded module.
        dialogOf = LoadedModuleEntry<CWolButtonDlg* (*)(QWidget*)>("KeloSupportLib", "WolButtonDialogOfModule");
        currentOf = LoadedModuleEntry<WOLBUTTONPROPERTIES* (*)(const CWolButtonDlg*)>("KeloSupportLib",
                                                                                    "WolButtonDialogCurrentOfModule");
        probeRunning = LoadedModuleEntry<bool (*)(WOLBUTTONPROPERTIES*)>("KeloSupportLib",
                                                                         "WolButtonProbeRunningOfModule");
        // A fatal failure in SetUp keeps the test body from running, so the tests call the three
        // pointers without checking them again.
        ASSERT_TRUE(dialogOf && currentOf && probeRunning);
    }

    // This returns the window's answer to one keyword=value line. The tests expect 1 even for a
    // value the button ignores, such as textcolor=zz, so 1 does not show that the value was
    // applied. SendMessage is synchronous, so c_str() stays valid for the whole call.
    long Line(HWND window, const std::string& line)
    {
        return SendMessage(window, WM_APP_LINE, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
    // This reads the keyword's current value from the window's host object, in the same text form
    // the button saves.
    std::string Get(HWND window, const char* keyword)
    {
        std::string value;
        a_GetObjectText(a_GetWindowHostinfo(window), keyword, value);
        return value;
    }
    // The button's object as the loaded library made it.
    WOLBUTTONPROPERTIES& Button(HWND window)
    {
        // This cast holds only for windows made from a WOLBUTTON line; the tests use it only on
        // Wol1 and Wol2.
        return *static_cast<WOLBUTTONPROPERTIES*>(a_GetWindowHostinfo(window));
    }
    // The first button deleted and made again from saved lines; null when none was made.
    HWND Reloaded(const std::string& saved)
    {
        // The first button is destroyed so that Load can make Wol1 again from the saved lines. The
        // pointer is cleared so that it never refers to the deleted window.
        delete wol;
        wol = nullptr;
        std::string lines = saved;
        // Saved writes lines ending in "\r\n", while Load is fed lines ending in '\n'. So
        // "Wol1*mac=00A0C9123456\r\n" becomes "Wol1*mac=00A0C9123456\n" before it is loaded.
        std::erase(lines, '\r');
        Load(lines);
        return Window("Wol1");
    }
    void Click(HWND window)
    {
        // A press followed by a release at the window's corner; the network tests show that this
        // pair is what sends the wake.
        SendMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessage(window, WM_LBUTTONUP, 0, 0);
    }

    // These are null until SetUp fills them; Reloaded replaces wol with the newly made Wol1.
    HWND wol = nullptr;
    CWolButtonDlg* (*dialogOf)(QWidget*) = nullptr;
    WOLBUTTONPROPERTIES* (*currentOf)(const CWolButtonDlg*) = nullptr;
    bool (*probeRunning)(WOLBUTTONPROPERTIES*) = nullptr;
};

void PressKey(QWidget* widget, int key)
{
    // Only a press is sent, with no release; the tests rely on this for Return, which takes the
    // text, and Escape, which restores it.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

}  // namespace

TEST_F(WolButton, BitmapHalvesGiveTheButtonsSize)
{
    // A 200×80 image gives a 100×40 button: both the stored position rectangle and the widget take
    // half of each side.
    QImage faces(200, 80, QImage::Format_RGB32);
    faces.fill(Qt::blue);
    ASSERT_TRUE(faces.save(QString::fromStdString(folder.file("Controls/WOLBUTTON_Faces.png"))));
    EXPECT_EQ(Line(wol, "bitmap=Controls\\WOLBUTTON_Faces.png"), 1);
    const RECT& rect = Object("Wol1")->m_rcPosition;
    EXPECT_EQ(rect.right - rect.left, 100);
    EXPECT_EQ(rect.bottom - rect.top, 40);
    EXPECT_EQ(wol->size(), QSize(100, 40));
}

TEST_F(WolButton, TextColorSetsBothColoursAndIsSavedEmpty)
{
    // "ff,ff00" splits into the unpressed colour 0x000000ff and the pressed colour 0x0000ff00. The
    // combined keyword itself is then saved empty, and only the two separate colours carry the
    // values.
    EXPECT_EQ(Line(wol, "textcolor=ff,ff00"), 1);
    EXPECT_EQ(Get(wol, "textcolorwhenunpressed"), "0x000000ff");
    EXPECT_EQ(Get(wol, "textcolorwhenpressed"), "0x0000ff00");
    const std::string saved = Saved(wol, 0);
    EXPECT_NE(saved.find("Wol1*textcolor=\r\nWol1*textcolorwhenpressed=0x0000ff00\r\n"
                         "Wol1*textcolorwhenunpressed=0x000000ff\r\n"),
              std::string::npos)
        << saved;
    // An unreadable colour is still answered with 1, but both stored colours keep their earlier
    // values.
    EXPECT_EQ(Line(wol, "textcolor=zz"), 1);
    EXPECT_EQ(Get(wol, "textcolorwhenunpressed"), "0x000000ff");
}

TEST_F(WolButton, SavedButtonLoadsTheSame)
{
    // These lines set values away from the defaults, so the round trip below compares non-default
    // lines. A second save of the reloaded button must match the first one byte for byte.
    Load("Wol1*caption=Wake server\nWol1*confirm=Really?\nWol1*mac=00A0C9123456\nWol1*properties=3\n"
         "Wol1*font=Arial,12,bold\nWol1*interval=700\n");
    const std::string saved = Saved(wol, 0);
    HWND again = Reloaded(saved);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Saved(again, 0), saved);
    EXPECT_EQ(Get(again, "caption"), "Wake server");
}

// Stored projects hold these lines, so their form is fixed: a fresh button saves an empty caption
// and font (it has none of its own yet), a stored button saves its lines back byte for byte, and
// an empty font takes a set one back.
TEST_F(WolButton, SavedLinesKeepTheFormStoredProjectsHold)
{
    const std::string definition = "control=0x00000000 WOLBUTTON \"Wol1\" 0x50000000 10,20,80x30\r\n";
    // A fresh button saves an interval of 1000, properties 0 and both colours 0x00000000. The
    // keyword order shown here, with confirm before click, is part of the fixed form.
    const std::string fresh = definition +
                              "Wol1*bitmap=\r\nWol1*caption=\r\nWol1*confirm=\r\nWol1*click=\r\nWol1*font=\r\n"
                              "Wol1*interval=1000\r\nWol1*ip=\r\nWol1*function=\r\nWol1*mac=\r\nWol1*properties=0\r\n"
                              "Wol1*textcolor=\r\nWol1*textcolorwhenpressed=0x00000000\r\n"
                              "Wol1*textcolorwhenunpressed=0x00000000\r\n";
    EXPECT_EQ(Saved(wol, 0), fresh);

    const std::string stored = definition +
                               "Wol1*bitmap=\r\nWol1*caption=Wake server\r\nWol1*confirm=Really?\r\nWol1*click=\r\n"
                               "Wol1*font=Arial,12,bold\r\nWol1*interval=700\r\nWol1*ip=\r\nWol1*function=\r\n"
                               "Wol1*mac=00A0C9123456\r\nWol1*properties=3\r\nWol1*textcolor=\r\n"
                               "Wol1*textcolorwhenpressed=0x00123456\r\nWol1*textcolorwhenunpressed=0x00abcdef\r\n";
    HWND again = Reloaded(stored);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Saved(again, 0), stored);
    // An empty font line is taken (answered 1) and clears the font the stored lines had set.
    EXPECT_EQ(Line(again, "font="), 1);
    EXPECT_EQ(Get(again, "font"), "");
}

TEST_F(WolButton, PropertyDialogListsThePagesButtonsAndEditsTheChosenOne)
{
    HWND field = nullptr;
    // The request writes the dialog's window handle into field, and dialogOf turns that handle
    // into the dialog object. The page object also keeps the handle as its property window.
    SendMessage(wol, WM_APP_OWNPROPDLG, 0, reinterpret_cast<LPARAM>(&field));
    CWolButtonDlg* dialog = dialogOf(field);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Object("Wol1")->m_hPropertyWnd, field);
    EXPECT_EQ(dialog->windowTitle(), "PushButton Class");

    // The dialog's children are found by object names that are control ids: "1026" is the button
    // list, "1002" the caption field.
    auto* combo = dialog->findChild<QComboBox*>("1026");
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "Wol1");
    EXPECT_EQ(combo->itemText(1), "Wol2");
    EXPECT_EQ(combo->currentIndex(), 0);

    // A second request shows the same dialog.
    HWND second = nullptr;
    SendMessage(wol, WM_APP_OWNPROPDLG, 0, reinterpret_cast<LPARAM>(&second));
    EXPECT_EQ(second, field);

    // Choosing row 1 makes Wol2 the button being edited. The caption taken with Return must land
    // on Wol2 only, and Wol1 keeps its empty caption.
    emit combo->activated(1);
    auto* caption = dialog->findChild<QLineEdit*>("1002");
    ASSERT_NE(caption, nullptr);
    caption->setText("Wake NAS");
    PressKey(caption, Qt::Key_Return);
    EXPECT_EQ(Get(Window("Wol2"), "caption"), "Wake NAS");
    EXPECT_EQ(Get(wol, "caption"), "");

    caption->setText("typed, not taken");
    // Escape puts the last caption that was taken back into the field and leaves the dialog open.
    PressKey(caption, Qt::Key_Escape);
    EXPECT_EQ(caption->text(), "Wake NAS");
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(WolButton, DialogChoosesColourFontAndBitmap)
{
    QImage faces(40, 20, QImage::Format_RGB32);
    faces.fill(Qt::green);
    ASSERT_TRUE(faces.save(QString::fromStdString(folder.file("Controls/WOLBUTTON_Green.png"))));
    ASSERT_TRUE(faces.save(QString::fromStdString(folder.file("Controls/Other.png"))));
    std::vector<CHOOSERREQUEST> asked;
    // This handler stands in for the colour, font and picture choosers and records each request.
    // The Picture request names a file relative to the Controls folder, and the button stores it
    // as "Controls\WOLBUTTON_Green.png".
    CHOOSERHANDLER previous = a_SetChooserHandler([&](const CHOOSERREQUEST& request) -> std::optional<std::string> {
        asked.push_back(request);
        switch (request.kind) {
        case ChooserKind::Color:
            return "0x00123456";
        case ChooserKind::Font:
            return "Arial,11";
        case ChooserKind::Picture:
            return "WOLBUTTON_Green.png";
        }
        return std::nullopt;
    });
    HWND field = nullptr;
    SendMessage(wol, WM_APP_OWNPROPDLG, 0, reinterpret_cast<LPARAM>(&field));
    ASSERT_NE(field, nullptr);
    for (int id : {CWolButtonDlg::ID_PRESSED_COLOR, CWolButtonDlg::ID_FONT, CWolButtonDlg::ID_BITMAP})
        SendMessage(field, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    // The earlier handler is put back once the three commands have run, so later tests get it
    // again.
    a_SetChooserHandler(std::move(previous));

    EXPECT_EQ(Get(wol, "textcolorwhenpressed"), "0x00123456");
    EXPECT_EQ(Get(wol, "font"), "Arial,11");
    EXPECT_EQ(Get(wol, "bitmap"), "Controls\\WOLBUTTON_Green.png");
    ASSERT_EQ(asked.size(), 3u);
    // Other.png lies in the same folder, but the picture request offers only WOLBUTTON_Green.png.
    EXPECT_EQ(asked[2].choices, std::vector<std::string>{"WOLBUTTON_Green.png"});
}

TEST_F(WolButton, DeleteInTheDialogRemovesTheButton)
{
    HWND field = nullptr;
    SendMessage(wol, WM_APP_OWNPROPDLG, 0, reinterpret_cast<LPARAM>(&field));
    ASSERT_NE(field, nullptr);
    QPointer<QWidget> dialog(field);
    // Deleting removes the button being edited; the list shrinks to one entry and the dialog moves
    // on to Wol2. Deleting the last button closes the dialog, but only after events are pumped,
    // which is why a QPointer watches it.
    SendMessage(field, WM_COMMAND, MAKEWPARAM(CWolButtonDlg::ID_DELETE, 0), 0);
    EXPECT_EQ(Window("Wol1"), nullptr);
    auto* combo = field->findChild<QComboBox*>("1026");
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(currentOf(dialogOf(field)), &Button(Window("Wol2")));
    SendMessage(field, WM_COMMAND, MAKEWPARAM(CWolButtonDlg::ID_DELETE, 0), 0);
    EXPECT_EQ(Window("Wol2"), nullptr);
    EXPECT_TRUE(pumpUntil([&] { return dialog.isNull(); }));
}

TEST_F(WolButton, ConnectionEventRebindsTheFunctions)
{
    TestObject& amp = AddTarget("Amp1");
    Load("Wol1*function=volume\nWol1*connection=Amp1\n");
    HOSTINFO* button = Object("Wol1");
    // The click command names volume, a keyword no object on the page has registered. Contrast
    // NoToTheQuestion, which first adds state to the root's keywords.
    SendMessage(wol, WM_APP_LINE, 0, reinterpret_cast<LPARAM>("click=volume=4"));
    // The connection event answers 0 and keeps function at volume.
    EXPECT_EQ(button->OnSystem(SYSTEM_CONNECTION, reinterpret_cast<long>(static_cast<HOSTINFO*>(&amp))), 0);
    EXPECT_EQ(Get(wol, "function"), "volume");
    // A click command whose keyword nobody on the page knows goes nowhere.
    Click(wol);
    EXPECT_TRUE(amp.values.empty());
    EXPECT_EQ(SendMessage(wol, WM_APP_CONTROLKIND, 0, 0), 5);
}

// ---- inside a network of its own ------------------------------------------------------------

namespace {

// Listens on UDP port 7, where the magic packet goes.
class MagicPacketListener {
public:
    // The socket is a UDP socket bound to every local address on the magic packet's port.
    // SO_REUSEADDR is set before bind because it only affects binds made after it. A failed bind
    // is kept in m_bound, which the fixture asserts.
    MagicPacketListener() : m_socket(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        const int on = 1;
        setsockopt(m_socket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = htons(MAGIC_PACKET_PORT);
        m_bound = bind(m_socket.Get(), reinterpret_cast<sockaddr*>(&any), sizeof any) == 0;
    }
    bool bound() const { return m_bound; }
    // The next datagram (within the time-out, when one is given), or nothing.
    std::optional<std::string> Next(int timeoutMs = UNTIL_DONE)
    {
        pollfd wait{m_socket.Get(), POLLIN, 0};
        // poll returns 0 on time-out and -1 on error, and both give nothing. With the default
        // UNTIL_DONE, Next waits as long as poll lets it.
        if (poll(&wait, 1, timeoutMs) != 1)
            return std::nullopt;
        char buffer[512];
        const ssize_t size = recv(m_socket.Get(), buffer, sizeof buffer, 0);
        // A 512-byte buffer holds a whole packet, and a failed recv gives nothing.
        return size < 0 ? std::nullopt : std::optional<std::string>(std::string(buffer, size_t(size)));
    }

private:
    UniqueFd m_socket;
    bool m_bound = false;
};

std::string ExpectedPacket()
{
    // Six 0xff bytes, then the six bytes of MAC 00A0C9123456 twenty times, which gives 6 + 20×6 =
    // 126 bytes. The length is passed explicitly because the leading zero byte would end a C
    // string.
    std::string packet(6, '\xff');
    for (int i = 0; i < 20; ++i)
        packet += std::string("\x00\xa0\xc9\x12\x34\x56", 6);
    return packet;
}

class WolButtonNetwork : public WolButton {
protected:
    void SetUp() override
    {
        // The skip comes before the base SetUp, so outside the namespace nothing is loaded. The
        // listener, as a member, is already bound by the time this runs.
        SKIP_OUTSIDE_NETWORK_NAMESPACE();
        WolButton::SetUp();
        ASSERT_TRUE(listener.bound());
    }
    MagicPacketListener listener;
};

}  // namespace

TEST_F(WolButtonNetwork, ReleaseSendsTheMagicPacketForEveryWayOfWritingTheMac)
{
    // Upper and lower case, colons, hyphens, dotted groups of four, and spaces at both ends with
    // spaces between: all must give the same bytes.
    for (const char* mac : {"00A0C9123456", "00a0c9123456", "00:A0:C9:12:34:56", "00-a0-c9-12-34-56",
                            "00a0.c912.3456", " 00 A0 C9 12 34 56 "}) {
        ASSERT_EQ(Line(wol, std::string("mac=") + mac), 1);
        Click(wol);
        const auto packet = listener.Next();
        ASSERT_TRUE(packet) << mac;
        EXPECT_EQ(*packet, ExpectedPacket()) << mac;
        EXPECT_EQ(packet->size(), MAGIC_PACKET_SIZE);
    }
}

TEST_F(WolButtonNetwork, InvalidMacSendsNothing)
{
    // These are eleven digits, thirteen digits, a non-hex G, and underscores as separators. The
    // trace is cleared each round so that an earlier round's message cannot satisfy this one, and
    // Next(0) checks the socket without waiting.
    for (const char* mac : {"00A0C912345", "00A0C91234567", "00:A0:C9:12:34:5G", "00_A0_C9_12_34_56"}) {
        trace.clear();
        ASSERT_EQ(Line(wol, std::string("mac=") + mac), 1);
        Click(wol);
        EXPECT_TRUE(pumpUntil([&] { return trace.contains("invalid MAC"); })) << mac;
        EXPECT_FALSE(listener.Next(0)) << mac;
    }
    Line(wol, "mac=");
    Click(wol);
    // The first datagram received must come from this valid MAC, which shows that the click with
    // an empty MAC sent nothing.
    Line(wol, "mac=00A0C9123456");
    Click(wol);
    const auto packet = listener.Next();
    ASSERT_TRUE(packet);
    EXPECT_EQ(*packet, ExpectedPacket()) << "a wake with an empty MAC sends nothing";
}

TEST_F(WolButtonNetwork, NoToTheQuestionSendsNothingAndRunsNoClickCommand)
{
    // The root gets the state keyword so that the click command state=1 has somewhere to go.
    root.keywords.insert("state");
    Load("Wol1*mac=00A0C9123456\nWol1*confirm=Wake the server?\nWol1*caption=Server\nWol1*click=state=1\n");
    MessageBoxScript boxes;
    // The first click is answered No and the second Yes. The box takes its text from confirm and
    // its title from caption.
    boxes.answers = {IDNO, IDYES};
    Click(wol);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Wake the server?");
    EXPECT_EQ(boxes.captions[0], "Server");
    EXPECT_TRUE(root.sets.empty());
    // One second with no datagram stands for sending nothing after No.
    EXPECT_FALSE(listener.Next(1000));

    Click(wol);
    EXPECT_EQ(root.sets, std::vector<std::string>{"1"});
    EXPECT_TRUE(listener.Next());
}

TEST_F(WolButtonNetwork, AddressSetWhileNoneWasHeldIsKeptAndProbed)
{
    WOLBUTTONPROPERTIES& button = Button(wol);
    ASSERT_EQ(Get(wol, "ip"), "");
    EXPECT_EQ(Line(wol, "ip=127.0.0.1"), 1);
    EXPECT_EQ(Get(wol, "ip"), "127.0.0.1");
    // A loopback address probes as reachable, and LastResult turns to 1.
    EXPECT_TRUE(pumpUntil([&] { return button.Worker().LastResult() == 1; }));
    EXPECT_TRUE(probeRunning(&button));
    // The mark in the top right corner shows the answer.
    EXPECT_EQ(wol->grab().toImage().pixelColor(wol->width() - 7, 7), QColor(0, 170, 0));

    EXPECT_EQ(Line(wol, "ip=no-such-host.invalid"), 1);
    // A name that cannot resolve drives LastResult to 0, while the probe keeps running.
    EXPECT_TRUE(pumpUntil([&] { return button.Worker().LastResult() == 0; }));
    EXPECT_TRUE(probeRunning(&button));
}
