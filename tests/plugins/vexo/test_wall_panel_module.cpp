// The wall-panel module loaded as the program loads it: its entry, its window class, and adding
// wall stations through the create-stations dialog (its rules alone: test_wall_panel_parts.cpp).
#include "../framework/TestObjects.h"
#include "CCreateDevicePrompt.h"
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
    // Setting root.m_hWnd to this window gives the root object a window that answers host-info
    // queries and receives the module's lines.
    explicit RootWindow(TestRoot& root) : CObjectWindow(this), m_root(root) { root.m_hWnd = this; }
    // The host-info query is answered with the root itself as a HOSTINFO pointer. Lines go to
    // OnLoad with wParam as the code and lParam as the text, and anything else gets 0.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_APP_GETHOSTINFO:
            return reinterpret_cast<LRESULT>(static_cast<HOSTINFO*>(&m_root));
        case WM_APP_LINE:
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
    struct Answer {
        std::optional<uint32_t> count;
        std::optional<uint32_t> startAddress;
        std::optional<CCreateDeviceForm::Target> target;
    };

    // Each shown form is recorded, and each answer's set fields are applied over the form while
    // unset ones keep the current value. If confirm accepts, that counts as OK. If it rejects, the
    // form is recorded again as shown once more and the next answer is tried. When the answers run
    // out, the result is Cancel. For {{70,1,{}},{}}, the first confirm rejects and the empty
    // second answer is accepted, and 64 stations result, so the count that confirm left in the
    // form is the one used.
    bool Ask(CCreateDeviceForm& form, const Confirm& confirm) override
    {
        shown.push_back(form);
        while (!answers.empty()) {
            const Answer answer = answers.front();
            answers.pop_front();
            form.count = answer.count.value_or(form.count);
            form.startAddress = answer.startAddress.value_or(form.startAddress);
            form.target = answer.target.value_or(form.target);
            if (confirm(form))
                return true;
            shown.push_back(form);
        }
        return false;
    }

    std::deque<Answer> answers;
    std::vector<CCreateDeviceForm> shown;
};

using SetPrompt = CCreateDevicePrompt* (*)(CCreateDevicePrompt*);

class WallPanelModule : public ::testing::Test {
protected:
    // Closer releases the extra reference that the RTLD_NOLOAD dlopen in SetUp takes on the
    // already loaded module.
    struct Closer {
        void operator()(void* handle) const { dlclose(handle); }
    };

    void SetUp() override
    {
        // The built module is copied into the temporary Devices folder, and loading that folder
        // must find exactly one library.
        fs::copy_file(fs::path(KELONET_BIN_DIR) / "Devices" / "Vexo.so", folder.file("Devices/Vexo.so"));
        ASSERT_EQ(a_LoadLibrarys("Devices"), 1);
        module = a_GetModuleByName("Vexo");
        ASSERT_NE(module, nullptr);
        callback = a_GetModuleCallback(module);
        ASSERT_NE(callback, nullptr);
        // RTLD_NOLOAD returns a handle only to a library that is already loaded. Here that is the
        // one a_LoadLibrarys mapped, which gives access to its VexoSetCreatePrompt export.
        handle.reset(dlopen(a_GetModulePath(module).c_str(), RTLD_NOW | RTLD_NOLOAD));
        ASSERT_NE(handle, nullptr);
        setPrompt = reinterpret_cast<SetPrompt>(dlsym(handle.get(), "VexoSetCreatePrompt"));
        ASSERT_NE(setPrompt, nullptr);
        // Installs the scripted prompt, so Create never opens the real dialog in these tests.
        setPrompt(&prompt);
    }
    void TearDown() override
    {
        // The prompt is cleared before the libraries are unloaded, and the handle is closed last.
        // This keeps the library mapped for the setPrompt call even when a test has already
        // unloaded it.
        if (setPrompt)
            setPrompt(nullptr);
        a_UnloadLibrarys();
        handle.reset();
    }

    // An object of the root's table with a window of the given class.
    void AddObject(const char* name, const char* windowClass)
    {
        auto& window = windows.emplace_back(std::make_unique<QWidget>());
        // The window class decides whether an object counts as a matrix device: Z4700 objects are
        // offered, Z4800 objects are not.
        a_SetWindowClassName(window.get(), windowClass);
        auto& object = objects.emplace_back(std::make_unique<TestObject>(name));
        object->m_hWnd = window.get();
        object->m_pParent = &root;
        ASSERT_TRUE(a_AddHostinfo(&root, object.get()));
    }

    LRESULT Create()
    {
        // Command 1 is the create command: it gets the root and an empty, writable argument
        // string. It returns 1 when the dialog is accepted, even if no station is added, and 0 on
        // Cancel or failure.
        ModuleCommandParam param;
        param.pRoot = &root;
        char arguments[] = "";
        param.pArguments = arguments;
        return callback(1, &root, reinterpret_cast<intptr_t>(&param));
    }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> texts;
        for (const auto& [code, text] : root.lines) {
            // Every line must arrive with code 0. The texts are returned in the order the root
            // received them.
            EXPECT_EQ(code, 0u) << text << ": stations are added as run-time lines";
            texts.push_back(text);
        }
        return texts;
    }

    TempProgramFolder folder;
    TraceCollector trace;
    MessageBoxScript boxes;
    TestRoot root;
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
        // The buffer is filled with one marker byte and compared afterwards. So each unhandled
        // message must both return 0 and leave the memory it was handed unwritten.
        std::vector<char> buffer(4096, '\x5a');
        EXPECT_EQ(callback(message, &root, reinterpret_cast<intptr_t>(buffer.data())), 0) << message;
        EXPECT_EQ(buffer, std::vector<char>(4096, '\x5a')) << message;
    }
    EXPECT_EQ(callback(9, &root, 0), 0);
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_TRUE(root.lines.empty());

    // Unloading the libraries must also drop the module's class registration.
    a_UnloadLibrarys();
    EXPECT_EQ(a_GetClassModule("Vexo"), nullptr);
}

TEST_F(WallPanelModule, AddsStationsSideBySideConnectedToTheChosenDevice)
{
    AddObject("Z1", "Z4700");
    AddObject("Panel", "Z4800");
    AddObject("Z2", "Z4700");
    // Only count and start address are answered. Target and device keep the form's defaults,
    // Existing and index 0, so both stations connect to Z1.
    prompt.answers = {{2, 249, {}}};

    EXPECT_EQ(Create(), 1);

    ASSERT_EQ(prompt.shown.size(), 1u);
    // Panel, a Z4800 object, is left out. The matrix devices keep their table order even with it
    // between them.
    EXPECT_EQ(prompt.shown[0].devices, (std::vector<std::string>{"Z1", "Z2"}));
    EXPECT_EQ(prompt.shown[0].target, CCreateDeviceForm::Existing);
    EXPECT_EQ(prompt.shown[0].device, 0);
    EXPECT_EQ(prompt.shown[0].count, 1u);
    EXPECT_EQ(prompt.shown[0].startAddress, 1u);
    // Stations are placed 29 units apart from x 0, and their addresses count up from the start:
    // 249, then 250.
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
    // The address cases bound the range: five stations from 249 are cut to Vexo_1 and Vexo_2 at
    // 249 and 250, while 251 is out of range. With no matrix device, three stations from 10 end at
    // Vexo_3: x = 2 × 29 = 58, address 12, empty connection. Count 70 is cut to 64, so Vexo_64
    // lands at 63 × 29 = 1827 with address 64.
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
        // The root's table, lines, messages and shown forms are cleared, so each case starts with
        // only the objects it adds.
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
        // Each station is exactly three lines, so the last three lines describe the last station
        // added.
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
    // The drop command is refused with 0, and its count and window pointer are left as the record
    // was made. A null parameter is refused too, and neither call opens the prompt.
    EXPECT_EQ(callback(1, &root, reinterpret_cast<intptr_t>(drop.get())), 0);
    EXPECT_EQ(drop->dwCount, 0u);
    EXPECT_EQ(drop->phWindows, nullptr);
    EXPECT_TRUE(trace.contains("add them with the create command")) << testing::PrintToString(trace.lines());
    EXPECT_EQ(callback(1, &root, 0), 0);
    EXPECT_TRUE(prompt.shown.empty());

    // No temporary folder to write into: the answers are taken, nothing reaches the root.
    fs::remove_all(folder.file("Temp"));
    prompt.answers = {{2, 1, {}}};
    // Removing Temp makes Create return 0 after the one answer is taken. No line reaches the root,
    // and the trace gives the reason.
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
        // Clearing the prompt makes the module show its own dialog, which the tests then drive
        // through its widgets.
        setPrompt(nullptr);
    }

    // Runs `answer` on the dialog once it is open; a dialog it leaves open is cancelled.
    LRESULT CreateAnswering(const std::function<void(QDialog&)>& answer)
    {
        // The zero-delay timer fires once Create's dialog is running modally. The answer therefore
        // acts on the open dialog, found as the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no modal dialog";
                return;
            }
            answer(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        return Create();
    }

    static void PressOk(QDialog& dialog)
    {
        // Clicking Ok runs the dialog's own checks, which decide whether it closes or stays open
        // with a message.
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

        // Count 70 keeps the dialog open and sets the field to 64. An empty count also keeps it
        // open. Only the third press, with count 2 from address 7 on Z2, closes it.
        count->setText("70");
        PressOk(dialog);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(count->text(), "64");
        count->setText("");
        PressOk(dialog);
        EXPECT_TRUE(dialog.isVisible());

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
    // The second station follows the first at address 8 and connects to Z2, the device chosen at
    // index 1.
    EXPECT_EQ(lines[4], "Vexo_2*address=8");
    EXPECT_EQ(lines[5], "Vexo_2*connection=Z2");
}

TEST_F(WallStationDialog, WithoutMatrixDevicesOffersOnlyNewAndCancelChangesNothing)
{
    AddObject("Panel", "Z4800");
    const LRESULT result = CreateAnswering([&](QDialog& dialog) {
        // With no Z4700 object, the device list and Existing are disabled, and neither target is
        // preselected. Cancel must return 0 and send no line or message.
        EXPECT_FALSE(dialog.findChild<QComboBox*>("devices")->isEnabled());
        EXPECT_FALSE(dialog.findChild<QRadioButton*>("existing")->isEnabled());
        EXPECT_FALSE(dialog.findChild<QRadioButton*>("existing")->isChecked());
        EXPECT_FALSE(dialog.findChild<QRadioButton*>("new")->isChecked());
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(root.lines.empty());
    EXPECT_TRUE(boxes.texts.empty());
}

}  // namespace
