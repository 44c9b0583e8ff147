// The wall-panel module loaded as the program loads it: its entry, its window class, and adding
// wall stations through the create-stations dialog.
#include "../framework/TestObjects.h"
#include "CCreateDevicePrompt.h"
#include "CStationPictures.h"
#include "CStationToolTip.h"
#include "CreateDeviceRules.h"
#include "TestSupport.h"
#include "basalt.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>

namespace fs = std::filesystem;

namespace {

// The project's root window: every line it gets goes to the recording root.
class RootWindow : public QWidget, public CObjectWindow {
public:
    // Makes itself the recording root's window, so a message the module sends to the root's window
    // arrives in WindowProc below. Only a reference to the root is kept, so the root must outlive
    // this object.
    explicit RootWindow(TestRoot& root) : CObjectWindow(this), m_root(root) { root.m_hWnd = this; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_APP_GETHOSTINFO:
            // Answers the host-info query with the TestRoot itself, so a lookup that goes through
            // the root's window ends at the recording root.
            return reinterpret_cast<LRESULT>(static_cast<HOSTINFO*>(&m_root));
        case WM_APP_LINE:
            // The line's code travels in wParam and the line in lParam; both are passed on
            // narrowed, and OnLoad's result becomes the message's result. Lines() below expects
            // every code to be 0.
            return m_root.OnLoad(UINT(wParam), long(lParam));
        default:
            return 0;
        }
    }

private:
    TestRoot& m_root;
};

// Answers the dialog from a script: each answer is one OK with the fields changed as given; when
// the answers run out the dialog is cancelled. Records the form each time it is shown.
class ScriptedPrompt : public CCreateDevicePrompt {
public:
    // A field left empty keeps what the form already holds, so {} is an OK that changes nothing.
    struct Answer {
        std::optional<uint32_t> count;
        std::optional<uint32_t> startAddress;
        std::optional<CCreateDeviceForm::Target> target;
    };

    // Each answer is applied and handed to confirm. A rejected form is recorded again, with
    // whatever confirm changed in it. Example: answers {{70, 1, {}}, {}} record the form, apply
    // 70, see it refused and recorded again, then confirm it unchanged: two shown entries and a
    // true result.
    bool Ask(CCreateDeviceForm& form, const Confirm& confirm) override
    {
        shown.push_back(form);
        while (!answers.empty()) {
            // Copied out before pop_front, which would destroy the element a reference would point
            // to.
            const Answer answer = answers.front();
            answers.pop_front();
            form.count = answer.count.value_or(form.count);
            form.startAddress = answer.startAddress.value_or(form.startAddress);
            form.target = answer.target.value_or(form.target);
            // A false from confirm plays the dialog staying open on bad fields; the next answer is
            // then tried on the same form.
            if (confirm(form))
                return true;
            shown.push_back(form);
        }
        // Running out of answers counts as Cancel.
        return false;
    }

    std::deque<Answer> answers;
    std::vector<CCreateDeviceForm> shown;
};

using SetPrompt = CCreateDevicePrompt* (*)(CCreateDevicePrompt*);

class WallPanelModule : public ::testing::Test {
protected:
    // Lets a unique_ptr<void> release a library handle with dlclose.
    struct Closer {
        void operator()(void* handle) const { dlclose(handle); }
    };

    // Copies the built module into the temporary program folder and loads that folder's libraries,
    // expecting exactly one. It then reopens the already loaded library to reach its exported
    // prompt setter and points it at the scripted prompt.
    void SetUp() override
    {
        fs::copy_file(fs::path(KELONET_BIN_DIR) / "Devices" / "Vexo.so", folder.file("Devices/Vexo.so"));
        ASSERT_EQ(a_LoadLibrarys("Devices"), 1);
        module = a_GetModuleByName("Vexo");
        ASSERT_NE(module, nullptr);
        callback = a_GetModuleCallback(module);
        ASSERT_NE(callback, nullptr);
        // RTLD_NOLOAD yields a handle only for a library already in the process; the extra
        // reference it takes is dropped by Closer.
        handle.reset(dlopen(a_GetModulePath(module).c_str(), RTLD_NOW | RTLD_NOLOAD));
        ASSERT_NE(handle, nullptr);
        setPrompt = reinterpret_cast<SetPrompt>(dlsym(handle.get(), "VexoSetCreatePrompt"));
        ASSERT_NE(setPrompt, nullptr);
        // From here on the module asks the scripted prompt instead of building its dialog.
        setPrompt(&prompt);
    }
    void TearDown() override
    {
        // setPrompt stays null when SetUp stopped early; otherwise the module's pointer to the
        // fixture's prompt is cleared before the library is unloaded.
        if (setPrompt)
            setPrompt(nullptr);
        a_UnloadLibrarys();
        handle.reset();
    }

    // An object of the root's table with a window of the given class.
    void AddObject(const char* name, const char* windowClass)
    {
        // The fixture's vectors own both the window and the object, so they last for the whole
        // test, across cases that empty the root's table.
        auto& window = windows.emplace_back(std::make_unique<QWidget>());
        // The class name is what the tests turn on: objects of class Z4700 are offered as devices,
        // Z4800 ones are not.
        a_SetWindowClassName(window.get(), windowClass);
        auto& object = objects.emplace_back(std::make_unique<TestObject>(name));
        object->m_hWnd = window.get();
        object->m_pParent = &root;
        ASSERT_TRUE(a_AddHostinfo(&root, object.get()));
    }

    LRESULT Create()
    {
        ModuleCommandParam param;
        param.pRoot = &root;
        // A writable, empty argument string: the create command is sent without arguments.
        char arguments[] = "";
        param.pArguments = arguments;
        // Command 1 with a ModuleCommandParam is the create command; DropControlParam records sent
        // with the same code are refused.
        return callback(1, &root, reinterpret_cast<intptr_t>(&param));
    }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> texts;
        for (const auto& [code, text] : root.lines) {
            // Any line with a nonzero code fails the test but is still collected, so comparisons
            // show the whole output.
            EXPECT_EQ(code, 0u) << text << ": stations are added as run-time lines";
            texts.push_back(text);
        }
        return texts;
    }

    TempProgramFolder folder;
    TraceCollector trace;
    MessageBoxScript boxes;
    TestRoot root;
    // Declared after root so it is built with the root already constructed and is destroyed before
    // it.
    RootWindow rootWindow{root};
    std::vector<std::unique_ptr<QWidget>> windows;
    std::vector<std::unique_ptr<TestObject>> objects;
    ScriptedPrompt prompt;
    CModule* module = nullptr;
    FNCALLBACK callback = nullptr;
    std::unique_ptr<void, Closer> handle;
    SetPrompt setPrompt = nullptr;
};

TEST_F(WallPanelModule, RegistersItsClassAndAnswersOnlyItsMessages)
{
    EXPECT_EQ(a_GetClassModule("Vexo"), module);

    // What the module does not handle it answers with 0, touching nothing it is given.
    for (UINT message : {0u, 2u, 10u, 11u, 12u, 14u, 15u, 16u, 999u}) {
        // Filled with one byte value so any write by the module shows up as a difference
        // afterwards.
        std::vector<char> buffer(4096, '\x5a');
        EXPECT_EQ(callback(message, &root, reinterpret_cast<intptr_t>(buffer.data())), 0) << message;
        EXPECT_EQ(buffer, std::vector<char>(4096, '\x5a')) << message;
    }
    EXPECT_EQ(callback(9, &root, 0), 0);
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_TRUE(root.lines.empty());

    // Unloading here is what drops the class registration; TearDown then unloads once more.
    a_UnloadLibrarys();
    EXPECT_EQ(a_GetClassModule("Vexo"), nullptr);
}

TEST_F(WallPanelModule, AddsStationsSideBySideConnectedToTheChosenDevice)
{
    AddObject("Z1", "Z4700");
    AddObject("Panel", "Z4800");
    AddObject("Z2", "Z4700");
    // Two stations from address 249, target left as shown. Traced: Vexo_1 at x 0 with address 249,
    // Vexo_2 at x 29 with address 250, both connected to device 0, which is Z1.
    prompt.answers = {{2, 249, {}}};

    EXPECT_EQ(Create(), 1);

    ASSERT_EQ(prompt.shown.size(), 1u);
    // Only the Z4700 objects are listed, in table order; Panel is left out.
    EXPECT_EQ(prompt.shown[0].devices, (std::vector<std::string>{"Z1", "Z2"}));
    EXPECT_EQ(prompt.shown[0].target, CCreateDeviceForm::Existing);
    EXPECT_EQ(prompt.shown[0].device, 0);
    EXPECT_EQ(prompt.shown[0].count, 1u);
    EXPECT_EQ(prompt.shown[0].startAddress, 1u);
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "mfccontrol=Vexo Vexo \"Vexo_1\" 0,0,10x10",
                           "Vexo_1*address=249",
                           "Vexo_1*connection=Z1",
                           "mfccontrol=Vexo Vexo \"Vexo_2\" 29,0,10x10",
                           "Vexo_2*address=250",
                           "Vexo_2*connection=Z1",
                       }));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_TRUE(fs::is_empty(folder.file("Temp"))) << "the line file is removed";
}

TEST_F(WallPanelModule, AnswersOfTheDialogDecideTheStations)
{
    struct Case {
        const char* name;
        bool matrixDevice;
        std::deque<ScriptedPrompt::Answer> answers;
        LRESULT result;
        std::vector<std::string> messages;
        std::vector<std::string> lastStation;  // the last three lines; empty for none
    };
    // Worked cases: 5 from 249 is cut to the two addresses 249 and 250; 70 becomes 64 stations,
    // the last at x 63 * 29 = 1827 with address 64; 3 from 10 ends with Vexo_3 at address 12 and
    // an empty connection.
    const Case cases[] = {
        {"count 0 adds nothing", true, {{0, 5, {}}}, 1, {}, {}},
        {"cut at the last address", true, {{5, 249, {}}}, 1, {"Limiting number of devices to maximum address!"},
         {"mfccontrol=Vexo Vexo \"Vexo_2\" 29,0,10x10", "Vexo_2*address=250", "Vexo_2*connection=Z1"}},
        {"no matrix device", false, {{3, 10, {}}}, 1, {},
         {"mfccontrol=Vexo Vexo \"Vexo_3\" 58,0,10x10", "Vexo_3*address=12", "Vexo_3*connection="}},
        {"New connects to nothing", true, {{1, 7, CCreateDeviceForm::New}}, 1, {},
         {"mfccontrol=Vexo Vexo \"Vexo_1\" 0,0,10x10", "Vexo_1*address=7", "Vexo_1*connection="}},
        {"too many stay open, then OK", true, {{70, 1, {}}, {}}, 1,
         {"Max. 64 devices could be created at the same time!"},
         {"mfccontrol=Vexo Vexo \"Vexo_64\" 1827,0,10x10", "Vexo_64*address=64", "Vexo_64*connection=Z1"}},
        {"bad address, then Cancel", true, {{1, 251, {}}}, 0, {"Address out of range!"}, {}},
        {"Cancel", true, {}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root.lines.clear();
        boxes.texts.clear();
        prompt.shown.clear();
        // Empties the root's table so every case starts with only its own objects; the objects
        // themselves stay owned by the fixture.
        root.GetHostinfoTable()->RemoveAll(false);
        if (c.matrixDevice)
            AddObject("Z1", "Z4700");
        AddObject("Panel", "Z4800");
        prompt.answers = c.answers;

        EXPECT_EQ(Create(), c.result);

        EXPECT_EQ(boxes.texts, c.messages);
        ASSERT_FALSE(prompt.shown.empty());
        EXPECT_EQ(prompt.shown[0].devices.empty(), !c.matrixDevice);
        if (!c.matrixDevice) {
            EXPECT_EQ(prompt.shown[0].target, CCreateDeviceForm::NoTarget) << "list and Existing disabled";
        }
        const std::vector<std::string> lines = Lines();
        // Each station is three lines, so the count must be a multiple of three before the last
        // three are compared.
        ASSERT_EQ(lines.size() % 3, 0u);
        EXPECT_EQ(lines.empty() ? std::vector<std::string>{} : std::vector<std::string>(lines.end() - 3, lines.end()),
                  c.lastStation);
        EXPECT_TRUE(fs::is_empty(folder.file("Temp")));
    }
}

TEST_F(WallPanelModule, RefusesWhatItCannotUse)
{
    AddObject("Z1", "Z4700");
    // The drop command's record starts with its size, not with a node: it is not read on.
    auto drop = std::make_unique<DropControlParam>();
    strcpy(drop->szClass, "Vexo");
    EXPECT_EQ(callback(1, &root, reinterpret_cast<intptr_t>(drop.get())), 0);
    // make_unique value-initialises the record, so these zeros show the module wrote nothing back.
    EXPECT_EQ(drop->dwCount, 0u);
    EXPECT_EQ(drop->phWindows, nullptr);
    EXPECT_TRUE(trace.contains("add them with the create command")) << testing::PrintToString(trace.lines());
    EXPECT_EQ(callback(1, &root, 0), 0);
    EXPECT_TRUE(prompt.shown.empty());

    // No temporary folder to write into: the answers are taken, nothing reaches the root.
    fs::remove_all(folder.file("Temp"));
    prompt.answers = {{2, 1, {}}};
    // The prompt was answered, yet the command fails and no line is sent.
    EXPECT_EQ(Create(), 0);
    EXPECT_EQ(prompt.shown.size(), 1u);
    EXPECT_TRUE(root.lines.empty());
    EXPECT_TRUE(trace.contains("no file for the new stations")) << testing::PrintToString(trace.lines());
}

// The dialog the module shows when nobody scripts it.
class WallStationDialog : public WallPanelModule {
protected:
    void SetUp() override
    {
        WallPanelModule::SetUp();
        // With no scripted prompt the module builds and runs its own dialog.
        setPrompt(nullptr);
    }

    // Runs `answer` on the dialog once it is open; a dialog it leaves open is cancelled.
    LRESULT CreateAnswering(const std::function<void(QDialog&)>& answer)
    {
        // The single shot fires from inside the dialog's own event loop, while Create is still
        // waiting for the dialog to close.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no modal dialog";
                return;
            }
            answer(*dialog);
            // An answer that returns early, such as after a failed ASSERT, leaves the dialog open;
            // rejecting it lets Create return.
            if (dialog->isVisible())
                dialog->reject();
        });
        return Create();
    }

    static void PressOk(QDialog& dialog)
    {
        // Clicking OK runs the module's field checks; fields it refuses keep the dialog open and
        // raise a message box.
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }
};

TEST_F(WallStationDialog, OffersTheMatrixDevicesAndStaysOpenOnBadFields)
{
    AddObject("Z1", "Z4700");
    AddObject("Z2", "Z4700");
    const LRESULT result = CreateAnswering([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Wall Station Dialog");
        auto* devices = dialog.findChild<QComboBox*>("devices");
        auto* count = dialog.findChild<QLineEdit*>("count");
        auto* start = dialog.findChild<QLineEdit*>("startAddress");
        ASSERT_TRUE(devices && count && start);
        EXPECT_TRUE(devices->isEnabled());
        EXPECT_EQ(devices->count(), 2);
        EXPECT_EQ(devices->currentText(), "Z1");
        EXPECT_TRUE(dialog.findChild<QRadioButton*>("existing")->isChecked());
        EXPECT_EQ(count->text(), "1");
        EXPECT_EQ(start->text(), "1");

        // 70 is refused with the count message and the field is set to 64; an empty field then
        // gives the unsigned-integer message.
        count->setText("70");
        PressOk(dialog);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(count->text(), "64");
        count->setText("");
        PressOk(dialog);
        EXPECT_TRUE(dialog.isVisible());

        // Index 1 is Z2, so 2 stations from 7 end with Vexo_2 at address 8 connected to Z2.
        devices->setCurrentIndex(1);
        count->setText("2");
        start->setText("7");
        PressOk(dialog);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Max. 64 devices could be created at the same time!",
                                                      "Please enter an unsigned integer."}));
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], "Vexo_2*address=8");
    EXPECT_EQ(lines[5], "Vexo_2*connection=Z2");
}

TEST_F(WallStationDialog, WithoutMatrixDevicesOffersOnlyNewAndCancelChangesNothing)
{
    AddObject("Panel", "Z4800");
    const LRESULT result = CreateAnswering([&](QDialog& dialog) {
        EXPECT_FALSE(dialog.findChild<QComboBox*>("devices")->isEnabled());
        EXPECT_FALSE(dialog.findChild<QRadioButton*>("existing")->isEnabled());
        // Neither target is chosen, matching NoTarget in the scripted runs.
        EXPECT_FALSE(dialog.findChild<QRadioButton*>("existing")->isChecked());
        EXPECT_FALSE(dialog.findChild<QRadioButton*>("new")->isChecked());
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(root.lines.empty());
    EXPECT_TRUE(boxes.texts.empty());
}

TEST(CreateStationRules, OkChecksCountThenAddressThenRoom)
{
    struct Case {
        uint32_t count, startAddress;
        const char* text;  // null: no message
        const char* caption;
        uint32_t newCount, newStart;
        bool closes;
    };
    const char* kCount = "Number of devices to create";
    // The first failing check decides the message and stops. 4000000000 from 300 gets the count
    // message and 64, but address 300 is left unchecked. 64 from 251 resets the start to 1 and
    // keeps the count. 64 from 188 would reach 251, so it is cut to 63 (188 to 250), while 64 from
    // 187 ends exactly at 250. A count of 0 closes with no message.
    const Case cases[] = {
        {0, 0, nullptr, nullptr, 0, 0, true},
        {64, 1, nullptr, nullptr, 64, 1, true},
        {1, 250, nullptr, nullptr, 1, 250, true},
        {65, 1, "Max. 64 devices could be created at the same time!", kCount, 64, 1, false},
        {4000000000u, 300, "Max. 64 devices could be created at the same time!", kCount, 64, 300, false},
        {64, 251, "Address out of range!", "Invalid address", 64, 1, false},
        {5, 249, "Limiting number of devices to maximum address!", kCount, 2, 249, true},
        {2, 250, "Limiting number of devices to maximum address!", kCount, 1, 250, true},
        {64, 188, "Limiting number of devices to maximum address!", kCount, 63, 188, true},
        {64, 187, nullptr, nullptr, 64, 187, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " from " << c.startAddress);
        const CreateFieldsCheck check = CheckCreateFields(c.count, c.startAddress);
        EXPECT_STREQ(check.text, c.text);
        EXPECT_STREQ(check.caption, c.caption);
        EXPECT_EQ(check.count, c.newCount);
        EXPECT_EQ(check.startAddress, c.newStart);
        EXPECT_EQ(check.closes, c.closes);
    }
}

TEST(CreateStationRules, RequestNamesTheSelectedDeviceOnlyForExisting)
{
    // A name of VEXO_DEVICE_NAME_SIZE - 2 characters is copied; one character more leaves the
    // field empty.
    const std::string longest(VEXO_DEVICE_NAME_SIZE - 2, 'L');
    const std::string tooLong(VEXO_DEVICE_NAME_SIZE - 1, 'L');
    struct Case {
        CCreateDeviceForm::Target target;
        int device;
        std::string expected;
    };
    const Case cases[] = {
        {CCreateDeviceForm::Existing, 1, "Z2"},
        {CCreateDeviceForm::New, 1, ""},
        {CCreateDeviceForm::Existing, -1, ""},
        {CCreateDeviceForm::NoTarget, 0, ""},
        {CCreateDeviceForm::Existing, 2, longest},
        {CCreateDeviceForm::Existing, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        CCreateDeviceForm form;
        form.devices = {"Z1", "Z2", longest, tooLong};
        form.target = c.target;
        form.device = c.device;
        auto request = std::make_unique<VexoCreateRequest>();
        // Filled with text first, so an empty expectation shows the field is cleared rather than
        // left as it was.
        strcpy(request->szMatrixDevice, "stale");
        ASSERT_TRUE(ConfirmCreateForm(form, *request));
        EXPECT_EQ(request->szMatrixDevice, c.expected);
        // Count and start come from the default form, 1 and 1, in every case.
        EXPECT_EQ(request->dwCount, 1u);
        EXPECT_EQ(request->dwStartAddress, 1u);
    }
}

// Every station shows its tip in the one tip window, lines kept as they are written.
TEST(StationToolTip, ShowsTheTextOfTheToolUnderTheMouse)
{
    CStationToolTip tip;
    auto station = std::make_unique<QWidget>();
    station->resize(29, 66);
    station->show();
    auto hover = [&] {
        // Hiding first makes QToolTip::text() reflect this event alone.
        QToolTip::hideText();
        QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), station->mapToGlobal(QPoint(5, 5)));
        return QApplication::sendEvent(station.get(), &event);
    };

    tip.AddTool(station.get(), "Vexo_1 <address 3>\nonline");
    EXPECT_TRUE(hover());
    EXPECT_EQ(QToolTip::text(), CStationToolTip::TipText("Vexo_1 <address 3>\nonline"));
    // TipText escapes the angle brackets and leaves the line break as written.
    EXPECT_NE(QToolTip::text().indexOf("&lt;address 3&gt;\nonline"), -1) << QToolTip::text().toStdString();
    // A second AddTool for the same widget replaces its text.
    tip.AddTool(station.get(), "offline");
    EXPECT_TRUE(hover());
    EXPECT_EQ(QToolTip::text(), CStationToolTip::TipText("offline"));
    QToolTip::hideText();
}

// Symbol and lamps have their sizes and show through where they are magenta: the lamps at
// their corners, the symbol nowhere inside its housing.
TEST(StationPictures, SizesAndTransparentPixels)
{
    const CStationPictures pictures;
    // The transparent key is turned into a QColor so it compares directly with pixelColor results.
    const QColor transparent = QColor::fromRgb(CStationPictures::TRANSPARENT_COLOR);
    struct Case {
        const char* name;
        const QImage& image;
        QSize size;
        QPoint seeThrough;  // a transparent pixel, or (-1,-1)
        QPoint solid;
    };
    const Case cases[] = {
        {"symbol", pictures.Symbol(), QSize(29, 66), QPoint(-1, -1), QPoint(14, 33)},
        {"online", pictures.OnlineLamp(), QSize(5, 5), QPoint(0, 0), QPoint(2, 2)},
        {"offline", pictures.OfflineLamp(), QSize(5, 5), QPoint(4, 4), QPoint(2, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.image.size(), c.size);
        EXPECT_EQ(c.image.depth(), 24);
        // A point of (-1, -1) means no pixel inside the picture is expected to show through.
        if (c.seeThrough.x() >= 0) {
            EXPECT_EQ(c.image.pixelColor(c.seeThrough), transparent);
        }
        EXPECT_NE(c.image.pixelColor(c.solid), transparent);
    }
    // The two lamps must differ at their centre, or online and offline would look alike.
    EXPECT_NE(pictures.OnlineLamp().pixelColor(2, 2), pictures.OfflineLamp().pixelColor(2, 2));
}

}  // namespace
