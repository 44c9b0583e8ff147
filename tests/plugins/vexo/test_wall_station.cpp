// Wall stations on a page: made by the module, linked to a (fake) matrix device, polled on a
// hand-moved clock, painted, saved and reopened.
#include "CCreateDevicePrompt.h"
#include "VexoDeviceLink.h"
#include "VexoStationState.h"
#include "WallStationPage.h"

#include <QDialog>
#include <QImage>
#include <QMenu>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>

namespace {

// Sends an integer REQ_SET and returns Request's result unchanged, so a test can expect 0 or 1.
LRESULT SetInt(HOSTINFO* object, const char* keyword, int value)
{
    return Request(object, keyword, REQ_SET, TYPE_INT, &value);
}

// Starts from -1 so a get that writes nothing stays visible, and expects Request to answer 1.
int GetInt(HOSTINFO* object, const char* keyword)
{
    int value = -1;
    EXPECT_EQ(Request(object, keyword, REQ_GET, TYPE_INT, &value), 1) << keyword;
    return value;
}

// Grabs the painted widget and masks off the alpha byte so pixels compare with the 0xRRGGBB
// constants below.
QRgb Pixel(HWND window, int x, int y) { return window->grab().toImage().pixel(x, y) & 0xFFFFFF; }

constexpr QRgb kRed = 0xFF0000;
constexpr QRgb kOrange = 0xFF8000;
constexpr QRgb kGreenLamp = 0x00C800;
constexpr QRgb kRedLamp = 0xC80000;
constexpr QRgb kSymbolKey = 0xA0A0A0;  // the symbol where the lamp goes

// Answers the create prompt without showing a dialog. It asks for 2 stations from address 249 and
// still passes through confirm, so the module's own rules decide the result.
class OneAnswerPrompt : public CCreateDevicePrompt {
public:
    bool Ask(CCreateDeviceForm& form, const Confirm& confirm) override
    {
        form.count = 2;
        form.startAddress = 249;
        return confirm(form);
    }
};

}  // namespace

TEST_F(WallStationPage, ModuleMakesHiddenStationsThatConnectAtTheirAddresses)
{
    FNCALLBACK callback = a_GetModuleCallback(a_GetModuleByName("Vexo"));
    // The third argument carries the new object's name.
    auto* window = reinterpret_cast<HWND>(callback(MODULE_CREATE_WINDOW, &root, intptr_t("Vexo_9")));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), rootWindow.get());
    EXPECT_FALSE(window->isVisibleTo(rootWindow.get()));
    EXPECT_EQ(window->size(), QSize(29, 66));
    EXPECT_EQ(a_GetWindowClassName(window), "Vexo");
    EXPECT_EQ(a_GetWindowHostinfo(window), Object("Vexo_9"));
    // Deleting the window must also remove its object from the table.
    delete window;
    EXPECT_EQ(Object("Vexo_9"), nullptr) << "the station leaves the table with its window";

    AddDevice("Z1");
    OneAnswerPrompt prompt;
    // RTLD_NOLOAD only returns a handle to the already loaded module, so the symbol comes from the
    // same copy that runs the callback.
    void* module = dlopen(a_GetModulePath(a_GetModuleByName("Vexo")).c_str(), RTLD_NOW | RTLD_NOLOAD);
    auto setPrompt = reinterpret_cast<CCreateDevicePrompt* (*)(CCreateDevicePrompt*)>(dlsym(module, "VexoSetCreatePrompt"));
    ASSERT_NE(setPrompt, nullptr);
    setPrompt(&prompt);
    ModuleCommandParam param{&root, nullptr};
    EXPECT_EQ(callback(MODULE_CREATE, &root, reinterpret_cast<intptr_t>(&param)), 1);
    // Cleared before dlclose so the module keeps no pointer to the prompt on this stack.
    setPrompt(nullptr);
    dlclose(module);

    // 2 stations from 249 take 249 and 250.
    EXPECT_EQ(Get("Vexo_1", "address"), "249");
    EXPECT_EQ(Get("Vexo_2", "address"), "250");
    ASSERT_EQ(probe->Count(WM_APP_VEXO_REGISTER), 2);
    EXPECT_EQ(probe->events[0].station, "Vexo_1");
    EXPECT_EQ(probe->events[0].address, 249u);
    // The second station is placed beside the first, one symbol width (29) to the right.
    EXPECT_EQ(Window("Vexo_2")->pos(), QPoint(29, 0));
}

TEST_F(WallStationPage, RegistersAtTheFirstAddressTheDeviceTakesAndPaintsItsState)
{
    AddDevice("Z1");
    // The device refuses address 5 through the line, and 6 directly, so the station asked for 5
    // tries 5, 6 and 7. That gives the three registrations and the final address 7.
    EXPECT_EQ(Line("Z1*refuse=5"), 1);
    probe->answers["Z1"].refusedAddresses.insert(6);
    AddStation("Vexo_1", 5, "Z1");
    HWND window = Window("Vexo_1");
    const RECT place = Object("Vexo_1")->m_rcPosition;
    EXPECT_EQ(QRect(place.left, place.top, place.right - place.left, place.bottom - place.top), QRect(0, 0, 29, 66));
    EXPECT_EQ(Get("Vexo_1", "address"), "7");
    ASSERT_EQ(probe->Count(WM_APP_VEXO_REGISTER), 3);
    // Exactly one configuration is sent when the station connects, and it ends with the address it
    // took.
    EXPECT_EQ(probe->configs, (std::vector<std::string>{"64|,,|7"})) << "the configuration goes on connecting";

    // Online: the green lamp, no state field; the lamp follows the status word of the poll.
    const QRgb symbol = Pixel(window, 1, 1);
    // Status words are kept per address, so 7 is the station's slot.
    probe->answers["Z1"].status[7] = VEXO_STATUS_ONLINE;
    Poll();
    EXPECT_EQ(Pixel(window, 6, 59), kGreenLamp);
    EXPECT_EQ(Pixel(window, 1, 1), symbol);
    struct Case {
        uint32_t status;
        const char* text;
        QRgb fill;
    };
    // The module's own table of state texts, reached through the loaded module.
    auto stateText = LoadedModuleEntry<const char* (*)(uint32_t)>("Vexo", "StationStateTextOfModule");
    ASSERT_NE(stateText, nullptr);
    // Where several status bits are set together, the expected text shows which bit wins. Error
    // outranks a firmware update, and a firmware update outranks waiting for firmware. An error
    // together with the extra high bit gets its own text.
    const Case cases[] = {
        {0x01000000 | VEXO_STATUS_ERROR, "...\nNOT\nUSED\n...", kRed},
        {VEXO_STATUS_ERROR | VEXO_STATUS_UPDATE_FIRMWARE, "...\nERR\n...", kRed},
        {VEXO_STATUS_UPDATE_FIRMWARE | VEXO_STATUS_WAIT_FIRMWARE, "...\nUPD\nFW\n...", kOrange},
        {VEXO_STATUS_WAIT_FIRMWARE | VEXO_STATUS_WAIT_CONFIG, "...\nWAIT\nFW\n...", kOrange},
        {VEXO_STATUS_WAIT_CONFIG | VEXO_STATUS_UPDATE_CONFIG, "...\nWAIT\nCFG\n...", kOrange},
        {VEXO_STATUS_UPDATE_CONFIG, "...\nUPD\nCFG\n...", kOrange},
    };
    for (const Case& c : cases) {
        probe->answers["Z1"].status[7] = c.status;
        Poll();
        EXPECT_STREQ(stateText(c.status), c.text);
        const QImage face = window->grab().toImage();
        EXPECT_EQ(face.pixel(1, 1) & 0xFFFFFF, c.fill) << std::hex << c.status;
        // Any state other than online shows the red lamp at (6,59).
        EXPECT_EQ(face.pixel(6, 59) & 0xFFFFFF, kRedLamp);
        // Counts dark pixels in the symbol above the lamp, so only drawn state text can pass.
        int dark = 0;
        for (int y = 1; y < 54; ++y)
            for (int x = 1; x < 27; ++x)
                dark += qGray(face.pixel(x, y)) < 64;
        EXPECT_GT(dark, 10) << "the state text is drawn";
    }
    // Online has no text, which matches the absent state field.
    EXPECT_EQ(stateText(VEXO_STATUS_ONLINE), nullptr);
    // A poll comes only once the interval has passed, also across the wrap of the tick count.
    const int polls = probe->statusPolls;
    // Sixteen ticks below the 32-bit wrap. After 150 ms the count has wrapped to a small value,
    // yet polls must still come at the interval.
    ticks.set(0xFFFFFFF0u);
    Poll(0);
    Poll(50);
    EXPECT_EQ(probe->statusPolls, polls + 1);
    Poll(100);
    EXPECT_EQ(probe->statusPolls, polls + 2);
    EXPECT_LT(ticks.now(), 0x1000u);

    // Saved with the address the device took, lines in their order.
    const std::string path = folder.file("Temp/station.pn");
    FILE* file = fopen(path.c_str(), "wb");
    // The two passes, 0 then 1, write the control line first and then the station's keyword lines.
    a_SendSave(window, file, 0);
    a_SendSave(window, file, 1);
    fclose(file);
    // The saved address is 7, the one the device accepted, not the 5 that was asked for.
    EXPECT_EQ(ReadFile(path).substr(0, 175),
              "mfccontrol=Vexo Vexo \"Vexo_1\" 0,0,29x66\r\nVexo_1*address=7\r\nVexo_1*slots=,,\r\n"
              "Vexo_1*Name=Untitled\r\nVexo_1*Online=Offline\r\nVexo_1*Baudratefreeze=0\r\n"
              "Vexo_1*connection=Z1\r\n")
        << ReadFile(path);
}

TEST_F(WallStationPage, ReadsTheLedImageOnlyWhileLedsAreRead)
{
    AddDevice("Z1");
    AddStation("Vexo_1", 7, "Z1");
    // Bit 23 with eight LEDs per slot is slot index 2, LED index 7: Slot3.Led8.
    probe->values["Z1"]["Vexo_1.LedImage"] = std::to_string(1u << 23);
    Poll();
    // No LED has been read yet, so the first poll does not fetch the image.
    EXPECT_EQ(probe->Gets("Vexo_1.LedImage"), 0);
    EXPECT_EQ(GetInt(Object("Vexo_1"), "Slot3.Led8"), 0);
    // The get just before this poll starts fetching the image, so this poll reads it and Led8
    // becomes 1.
    Poll();
    EXPECT_EQ(probe->Gets("Vexo_1.LedImage"), 1);
    EXPECT_EQ(GetInt(Object("Vexo_1"), "Slot3.Led8"), 1);
    EXPECT_EQ(GetInt(Object("Vexo_1"), "Slot3.Led7"), 0);
    // A null buffer for a LED that does not exist must answer 0, since a slot has only eight LEDs.
    EXPECT_EQ(Request(Object("Vexo_1"), "Slot3.Led9", REQ_GET, TYPE_INT, nullptr), 0) << "no ninth LED";
    // 1800 ms after the last LED get the image is still fetched. At 2100 ms it is no longer
    // fetched.
    Poll(1800);
    EXPECT_EQ(probe->Gets("Vexo_1.LedImage"), 2);
    Poll(300);
    EXPECT_EQ(probe->Gets("Vexo_1.LedImage"), 2) << "2,000 ms after the last LED read";
    // The other values of the poll.
    probe->values["Z1"]["Vexo_1.ErrorFlags"] = "1,2,3,4,5,6,7,FF";
    Poll();
    // Eight fields are stored as two hex digits each.
    EXPECT_EQ(Get("Vexo_1", "ErrorFlags"), "01,02,03,04,05,06,07,FF");
    probe->values["Z1"]["Vexo_1.ErrorFlags"] = "9,9,9,9,9,9,9";
    Poll();
    EXPECT_EQ(Get("Vexo_1", "ErrorFlags"), "01,02,03,04,05,06,07,FF") << "seven fields change nothing";
    // A get carrying the text the station already holds answers 0.
    std::string same(REQUEST_TEXT_SIZE, '\0');
    snprintf(same.data(), same.size(), "01,02,03,04,05,06,07,FF");
    EXPECT_EQ(Request(Object("Vexo_1"), "ErrorFlags", REQ_GET, TYPE_TEXT, same.data()), 0) << "unchanged";
}

TEST_F(WallStationPage, ModelChangesGoToTheDeviceAtTheNextPoll)
{
    AddDevice("Z1");
    AddStation("Vexo_1", 7, "Z1");
    EXPECT_EQ(Line("Vexo_1*slots=Vexo-4,,Vexo-6"), 1);
    EXPECT_EQ(Get("Vexo_1", "slots"), "Vexo-4,,Vexo-6");
    // Setting slots only marks the station. The one configuration so far is the one sent on
    // connecting.
    EXPECT_EQ(probe->configs.size(), 1u);
    Poll();
    EXPECT_EQ(probe->configs.back(), "64|Vexo-4,,Vexo-6|7");
    EXPECT_EQ(Line("Vexo_1*slots=,Vexo-4"), 1);
    EXPECT_EQ(Get("Vexo_1", "slots"), "Vexo-4,Vexo-4,Vexo-6") << "an empty entry leaves its slot";

    // The device now refuses. The first poll sends the configuration and shows the message once.
    // The second poll sends nothing, so three configurations stay in all.
    probe->answers["Z1"].configAnswer = 0;
    Poll();
    Poll();
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Error: Generate Vexo Config!!!"}));
    EXPECT_EQ(probe->configs.size(), 3u) << "the flag is cleared after a refusal";
}

// A configuration line the model refuses is still read; the station shows the refusal's message.
TEST_F(WallStationPage, ShowsTheMessageOfARefusedConfigurationLine)
{
    // The line returns 1 even though the model refuses it. The refusal appears only as a message
    // box.
    AddDevice("Z1");
    AddStation("Vexo_1", 7, "Z1");
    Line("Vexo_1*slots=Vexo-4");
    EXPECT_EQ(Line("Vexo_1*VexoControl=1,8,1,RBC,0,1,2"), 1);
    EXPECT_EQ(Line("Vexo_1*VexoControl=1,2,1,SBC,1,0"), 1);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Not enough space for a Radio Button"}));
}

TEST_F(WallStationPage, DeviceSetsReachTheDeviceAndAnswerOneWhenRefused)
{
    AddDevice("Z1");
    AddStation("Vexo_1", 7, "Z1");
    HOSTINFO* station = Object("Vexo_1");
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    };
    // Reset and FactoryDefaults go under shared keys carrying the address 7. The other lines go
    // under keys named after the station.
    const Case cases[] = {
        {"Vexo_1*Reset=1", "Vexo.Reset", "7"},
        {"Vexo_1*ResetErrorFlags=1", "Vexo_1.ErrorFlags", "FF,FF,FF,FF,FF,FF,FF,FF"},
        {"Vexo_1*FactoryDefaults=1", "Vexo.FactoryDefaults", "7"},
        {"Vexo_1*OperatingMode=3", "Vexo_1.OperatingMode", "3"},
        {"Vexo_1*Baudratefreeze=1", "Vexo_1.BaudrateFreeze", "1"},
        {"Vexo_1*Find=2", "Vexo_1.FindPanel", "2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Line(c.line), 1) << c.line;
        EXPECT_EQ(DeviceValue(c.key), c.value) << c.line;
    }
    // Slot2.Button3 gives 0x302 (button in the second byte, slot in the lowest), and a press adds
    // 0x10000.
    EXPECT_EQ(SetInt(station, "Slot2.Button3", 1), 1);
    EXPECT_EQ(DeviceValue("Vexo_1.TriggerButton"), std::to_string(0x10302));
    EXPECT_EQ(SetInt(station, "Slot2.Button3", 0), 1);
    EXPECT_EQ(DeviceValue("Vexo_1.TriggerButton"), std::to_string(0x302));
    // The same keyword set as text through a line is refused.
    EXPECT_EQ(Line("Vexo_1*Slot2.Button3=1"), 0) << "buttons take integers only";

    const std::string firmware = folder.file("Temp/panel.fw");
    std::ofstream(firmware) << "image";
    EXPECT_EQ(Line("Vexo_1*FirmwareUpdate=" + firmware), 1);
    // The value is the address, a comma and the file's path.
    EXPECT_EQ(DeviceValue("Vexo.FirmwareUpdate"), "7," + firmware);
    probe->values["Z1"].erase("Vexo.FirmwareUpdate");
    chmod(firmware.c_str(), 0);
    // chmod 0 does not stop root, so what the set should answer depends on whether the file really
    // became unreadable.
    const bool unreadable = access(firmware.c_str(), R_OK) != 0;  // root reads anything
    EXPECT_EQ(Line("Vexo_1*FirmwareUpdate=" + firmware), unreadable ? 0 : 1);
    // A missing file answers 0 and is traced.
    EXPECT_EQ(Line("Vexo_1*FirmwareUpdate=" + folder.file("Temp/missing.fw")), 0);
    EXPECT_TRUE(trace.contains("missing.fw is missing or unreadable")) << testing::PrintToString(trace.lines());
    if (unreadable) {
        EXPECT_EQ(DeviceValue("Vexo.FirmwareUpdate"), "<unset>");
    }

    // A key the device refuses still answers 1. Only the trace records that it was not delivered.
    probe->answers["Z1"].refusedKeys = {"Vexo.Reset"};
    EXPECT_EQ(Line("Vexo_1*Reset=1"), 1);
    EXPECT_TRUE(trace.contains("Vexo.Reset=7 not delivered"));
}

TEST_F(WallStationPage, AnswersTheObjectProtocol)
{
    AddStation("Vexo_1", 7, "");
    HWND window = Window("Vexo_1");
    HOSTINFO* station = Object("Vexo_1");
    char name[DISPLAYNAME_SIZE] = {};
    // The display name is written into the caller's buffer, and the same pointer comes back.
    EXPECT_EQ(SendMessage(window, WM_APP_DISPLAYNAME, 0, reinterpret_cast<LPARAM>(name)),
              reinterpret_cast<LPARAM>(name));
    EXPECT_STREQ(name, "Vexo Device (Vexo_1)");
    EXPECT_EQ(SendMessage(window, WM_APP_CONTROLKIND, 0, 0), 0);

    std::vector<std::string> listed;
    // The keyword list ends with a null pointer.
    for (auto* k = reinterpret_cast<const char* const*>(SendMessage(window, WM_APP_KEYWORDLIST, 0, 0)); *k; ++k)
        listed.push_back(*k);
    EXPECT_EQ(listed, (std::vector<std::string>{"address", "Name", "Online", "OperatingMode", "ErrorFlags", "Firmware",
                                                "Reset", "ResetErrorFlags", "Runtime", "Baudrate", "Baudratefreeze",
                                                "FactoryDefaults"}));
    QMenu menu;
    SendMessage(window, WM_APP_EXTENDMENU, 0, reinterpret_cast<LPARAM>(&menu));
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[1]->text(), "Configuration");
    EXPECT_EQ(menu.actions()[1]->data().toInt(), 1);
    // The command and a double click without front units open one configuration window.
    SendMessage(window, WM_APP_RUNMENU, 0, 1);
    SendMessage(window, WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    HOSTINFO* configuration = Object("Vexo_1 - Configuration");
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(rootWindow->findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);

    // Find: with a prefix, for the connection, for nothing; another operation is marked 3.
    REQUESTITEM find{REQ_FIND, 0, TYPE_TEXT, 0, const_cast<char*>("Caption1"), "Slot1"};
    EXPECT_EQ(a_SendObjectRequest(station, &find), 1);
    // Caption1 found under the Slot1 prefix must report index 17.
    EXPECT_EQ(find.dwIndex, 17u);
    REQUESTITEM connection{REQ_FIND, 0, TYPE_TEXT, 0, const_cast<char*>("connection")};
    // The connection row is reported as not found.
    EXPECT_EQ(a_SendObjectRequest(station, &connection), 0);
    REQUESTITEM unknown{REQ_FIND, 0, TYPE_TEXT, 0, const_cast<char*>("Caption1")};
    EXPECT_EQ(a_SendObjectRequest(station, &unknown), 0);
    // An unknown operation answers 0, and its dwOperation is marked 3.
    REQUESTITEM other{7, 2, TYPE_TEXT, 0, nullptr};
    EXPECT_EQ(a_SendObjectRequest(station, &other), 0);
    EXPECT_EQ(other.dwOperation, 3u);

    // Caption: empty without a control in the first column of its row.
    EXPECT_EQ(Line("Vexo_1*slots=Vexo-6"), 1);
    EXPECT_EQ(a_SetObjectText(station, "Slot1.Caption2", "Gain"), 1);
    EXPECT_EQ(Get("Vexo_1", "Slot1.Caption2"), "");
    EXPECT_EQ(Get("Vexo_1", "Name"), "Untitled");
    EXPECT_EQ(Line("Vexo_1*Name=" + std::string(40, 'n')), 1);
    // A 40-character name is kept as its first 31 characters.
    EXPECT_EQ(Get("Vexo_1", "Name"), std::string(31, 'n'));
    // Online can only be read, so a line setting it answers 0.
    EXPECT_EQ(Line("Vexo_1*Online=1"), 0);
    EXPECT_EQ(Line("Vexo_1*Nonsense=1"), 0);
    EXPECT_TRUE(trace.contains("Vexo: Not implemented Vexo_1*Nonsense=1"));
    EXPECT_EQ(Line("Vexo_1*address=x"), 0);
    EXPECT_TRUE(trace.contains("Vexo: Error reading line Vexo_1*address=x"));
}

TEST_F(WallStationPage, StaysUnconnectedWhenNoAddressIsTakenOrNoDeviceNamed)
{
    AddDevice("Z1");
    probe->answers["Z1"].refusedAddresses = {250};
    // The station is created by a line only, so it has no connection yet.
    ASSERT_EQ(Line("mfccontrol=Vexo Vexo \"Vexo_1\" 0,0,10x10"), 1);
    EXPECT_EQ(Line("Vexo_1*address=250"), 1);
    // The device refuses 250, so connecting fails, and the address stays 250 with no polls.
    EXPECT_EQ(Line("Vexo_1*connection=Z1"), 0);
    EXPECT_EQ(Get("Vexo_1", "address"), "250");
    Poll();
    EXPECT_EQ(probe->statusPolls, 0);
    EXPECT_EQ(Line("Vexo_1*address=251"), 1);
    // At 251 no registration is even sent, so the count stays at the one for 250.
    EXPECT_EQ(Line("Vexo_1*connection=Z1"), 0) << "above 250 nothing is tried";
    EXPECT_EQ(Line("Vexo_1*connection=Nobody"), 0);
    EXPECT_EQ(probe->Count(WM_APP_VEXO_REGISTER), 1);

    // Connected, then moved, then disconnected by an empty connection.
    EXPECT_EQ(Line("Vexo_1*address=12"), 1);
    EXPECT_EQ(Line("Vexo_1*connection=Z1"), 1);
    // While connected, an address change needs the device's consent. A refusal keeps 12.
    EXPECT_EQ(Line("Vexo_1*address=250"), 0) << "the device refuses the move";
    EXPECT_EQ(Get("Vexo_1", "address"), "12");
    EXPECT_EQ(Line("Vexo_1*address=13"), 1);
    // A move sends the old address in the low 16 bits and the new one in the high 16 bits: 12 |
    // 13<<16.
    EXPECT_EQ(probe->events.back().wParam, WPARAM(12 | (13 << 16)));
    // An empty connection unregisters the station, and the next poll reads nothing.
    EXPECT_EQ(Line("Vexo_1*connection="), 0);
    EXPECT_EQ(probe->Count(WM_APP_VEXO_UNREGISTER), 1);
    Poll();
    EXPECT_EQ(probe->statusPolls, 0);
}

TEST_F(WallStationPage, SavedStationReopensConnected)
{
    AddDevice("Z1");
    AddStation("Vexo_1", 7, "Z1");
    Line("Vexo_1*slots=Vexo-4");
    Line("Vexo_1*Name=Lobby");
    const std::string path = folder.file("Temp/page.pn");
    FILE* file = fopen(path.c_str(), "wb");
    a_SendSave(Window("Vexo_1"), file, 0);
    a_SendSave(Window("Vexo_1"), file, 1);
    fclose(file);
    // Deleting the window unregisters the connected station once.
    delete Window("Vexo_1");
    EXPECT_EQ(probe->Count(WM_APP_VEXO_UNREGISTER), 1);

    probe->events.clear();
    EXPECT_TRUE(a_LoadFile(nullptr, rootWindow.get(), path.c_str()));
    EXPECT_EQ(Get("Vexo_1", "Name"), "Lobby");
    // Slots are saved as three entries, so "Vexo-4" comes back as "Vexo-4,,".
    EXPECT_EQ(Get("Vexo_1", "slots"), "Vexo-4,,");
    ASSERT_EQ(probe->Count(WM_APP_VEXO_REGISTER), 1);
    EXPECT_EQ(probe->events[0].address, 7u);
    // Reopening registers again at 7 and resends the configuration.
    EXPECT_EQ(probe->configs.back(), "64|Vexo-4,,|7");
}

// Each device numbers the parameters in the order it is asked for them: the station that
// moves to another device asks it anew, its rows on the first device mean others there.
TEST_F(WallStationPage, ReadsItsParametersAtTheRowsOfTheDeviceItIsLinkedTo)
{
    AddDevice("Z1");
    AddDevice("Z2");
    // Vexo_2 is polled first so its parameters take the first rows on Z1, and Vexo_1's rows there
    // are others.
    AddStation("Vexo_2", 8, "Z1");
    Poll();
    AddStation("Vexo_1", 7, "Z1");
    probe->values["Z1"]["Vexo_1.Firmware"] = "FW 1";
    Poll();
    ASSERT_EQ(Get("Vexo_1", "Firmware"), "FW 1");

    probe->values["Z2"]["Vexo_1.Firmware"] = "FW 2";
    // After the move the station must ask Z2 anew rather than reuse its Z1 rows.
    EXPECT_EQ(Line("Vexo_1*connection=Z2"), 1);
    Poll();
    EXPECT_EQ(Get("Vexo_1", "Firmware"), "FW 2");
}

TEST_F(WallStationPage, ForgetsADeviceThatLeavesAndSendsItNothingMore)
{
    AddDevice("Z1");
    AddStation("Vexo_1", 7, "Z1");
    probe->answers["Z1"].status[7] = VEXO_STATUS_ONLINE;
    Poll();
    const size_t events = probe->events.size();
    const int polls = probe->statusPolls;
    // Deleting the device window must make the station drop it.
    delete Window("Z1");
    EXPECT_TRUE(trace.contains("matrix device Z1 is gone"));
    Poll();
    // Reset still answers 1, but no message or poll reaches anyone.
    EXPECT_EQ(Line("Vexo_1*Reset=1"), 1);
    EXPECT_EQ(probe->events.size(), events);
    EXPECT_EQ(probe->statusPolls, polls);
    // While unconnected the lamp area shows the symbol's own colour.
    EXPECT_EQ(Pixel(Window("Vexo_1"), 6, 59), kSymbolKey) << "no lamp while unconnected";

    AddDevice("Z2");
    EXPECT_EQ(Line("Vexo_1*connection=Z2"), 1);
    // Connecting again sends the first new event to Z2, and it is a registration.
    EXPECT_EQ(probe->events[events].device, "Z2");
    EXPECT_EQ(probe->events[events].message, WM_APP_VEXO_REGISTER);

    // A connected station that goes unregisters once.
    delete Window("Vexo_1");
    // The station was connected to Z2, so deleting it unregisters exactly once.
    EXPECT_EQ(probe->Count(WM_APP_VEXO_UNREGISTER), 1);
    EXPECT_EQ(Object("Vexo_1"), nullptr);
}
