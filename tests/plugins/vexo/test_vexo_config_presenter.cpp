// The configuration window's page logic without widgets: slots and drops, the property panel and
// its edits, the refresh of the polled state, the diagnostics page and the front-unit views.
#include "CVexoConfigurationPresenter.h"
#include "CVexoDiagnosticsPresenter.h"
#include "CVexoManager.h"
#include "CVexoViewPresenter.h"
#include "FakePageStation.h"
#include "FakeVexoStation.h"
#include "TestSupport.h"
#include "VexoControlType.h"
#include "VexoGridCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Entry = CVexoConfigurationPresenter::Entry;

// Members are built in declaration order, so the model and station exist before the page that is
// given them, and the message-box script and trace collector are built first and destroyed last,
// outliving both.
class VexoConfigPresenter : public ::testing::Test {
protected:
    // Slot s selected, row chosen, as a click on the view's cell does it.
    void Pick(int slot, int row)
    {
        // ASSERT_NE inside this void helper only returns from Pick; the calling test goes on with
        // whatever slot and row were selected before.
        CVexoViewPresenter* view = page.View(slot);
        ASSERT_NE(view, nullptr);
        // The row is set on the view first, then the page is handed that view and told the cell
        // changed, the same order a click on a cell takes.
        view->SelectControl(row);
        page.SelectSlot(view);
        page.CellChanged();
    }
    std::string Saved() const
    {
        // Writes the model's lines under the station name "Vexo_1" into a string, so two saves can
        // be compared as text.
        std::ostringstream out;
        model.SaveLines(out, "Vexo_1");
        return out.str();
    }

    MessageBoxScript boxes;
    TraceCollector trace;
    FakeVexoStation owner;
    mutable CVexoManager model{&owner};
    FakePageStation station;
    CVexoConfigurationPresenter page{model, station};
};

}  // namespace

TEST_F(VexoConfigPresenter, UnitsFillTheSlotsFromOneWithTheirLabels)
{
    page.Open();
    // Slots run from 1 to 3, so slot 0 is refused before the unit name is looked at.
    EXPECT_FALSE(page.DropUnit("Vexo-6", 0)) << "outside the slots";
    EXPECT_FALSE(page.DropUnit("Vexo-8", 3)) << "no such unit";
    // A line dropped on slot 3 while all slots are empty lands in slot 1: units fill the slots
    // from one, whatever slot they were dropped on.
    EXPECT_EQ(page.OnLine("UNIT=Vexo-6", 3), 1);
    ASSERT_EQ(model.GetUnitType(1), VEXO_UNIT_6);
    EXPECT_EQ(model.CountFrontUnits(), 1);
    // A Vexo-6 starts with the labels "CHANNEL 1" to "CHANNEL 6"; the seventh label is empty.
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(model.GetLabel(1, n), "CHANNEL " + std::to_string(n));
    EXPECT_EQ(model.GetLabel(1, 7), "");
    EXPECT_EQ(model.GetFrontUnit(1)->allowedTypes[5], 0x23u) << "the view writes the masks";

    // The command numbers in the menu entries (1 and 2) are the ones RunSlotCommand takes below;
    // the Vexo-4 added through slot 3's menu lands in slot 2, the first free slot.
    EXPECT_EQ(page.SlotMenu(3), (std::vector<Entry>{{"Add Vexo-4", 1}, {"Add Vexo-6", 2}}));
    page.RunSlotCommand(3, CVexoConfigurationPresenter::CMD_ADD_VEXO4);
    ASSERT_EQ(model.GetUnitType(2), VEXO_UNIT_4);
    EXPECT_EQ(model.GetLabel(2, 5), "VOLUME");
    EXPECT_EQ(page.SlotMenu(1), (std::vector<Entry>{{"Remove Front Unit", 3}, {"Swap with Slot 2", 12}}));
    // With slots 1 and 2 taken, slot 2 refuses the drop, slot 3 takes it, and once it is full a
    // second drop there fails.
    EXPECT_FALSE(page.DropUnit("Vexo-4", 2)) << "slots 1 and 2 are taken";
    EXPECT_TRUE(page.DropUnit("Vexo-4", 3));
    EXPECT_FALSE(page.DropUnit("Vexo-4", 3));
    EXPECT_EQ(model.CountFrontUnits(), 3);
}

TEST_F(VexoConfigPresenter, RemovingAUnitMovesTheFollowingUnitsAndViewsDown)
{
    // Vexo-4 maps to command 1 and Vexo-6 to command 2; each is run on slot 3 but fills from slot
    // 1, giving Vexo-4, Vexo-6, Vexo-4.
    for (int type : {VEXO_UNIT_4, VEXO_UNIT_6, VEXO_UNIT_4})
        page.RunSlotCommand(3, type == VEXO_UNIT_4 ? 1 : 2);
    // The pointers are kept so the checks after the removal can show that the same view and unit
    // objects moved down rather than new ones being made.
    CVexoViewPresenter* second = page.View(2);
    CVexoViewPresenter* third = page.View(3);
    VexoFrontUnit* secondUnit = model.GetFrontUnit(2);
    Pick(3, 1);
    EXPECT_EQ(page.UnitTypeText(), "Vexo-4");
    // The number counts units of the same type: slot 3 holds the second Vexo-4, so "2".
    EXPECT_EQ(page.UnitNumberText(), "2") << "the second Vexo-4";

    // Removing slot 1 shifts slots 2 and 3 down by one and leaves slot 3 empty; the selection made
    // in slot 3 is cleared to slot 0 with no controls listed.
    page.RunSlotCommand(1, CVexoConfigurationPresenter::CMD_REMOVE);
    EXPECT_EQ(page.View(1), second);
    EXPECT_EQ(page.View(2), third);
    EXPECT_EQ(page.View(3), nullptr);
    EXPECT_EQ(model.GetFrontUnit(1), secondUnit);
    EXPECT_EQ(model.GetFrontUnit(2)->type, VEXO_UNIT_4);
    EXPECT_EQ(model.GetFrontUnit(3), nullptr);
    EXPECT_EQ(page.GetSelectedSlot(), 0);
    EXPECT_TRUE(page.Controls().empty());

    // Swapping slot 1 with slot 2 exchanges both the views and the units, so slot 1 now holds the
    // Vexo-4 that was in slot 2.
    page.RunSlotCommand(1, CVexoConfigurationPresenter::CMD_SWAP + 2);
    EXPECT_EQ(page.View(1), third);
    EXPECT_EQ(page.View(2), second);
    EXPECT_EQ(model.GetUnitType(1), VEXO_UNIT_4);
}

TEST_F(VexoConfigPresenter, RadioGroupTakesItsOnValuesAndRoundTrips)
{
    page.DropUnit("Vexo-6", 1);
    Pick(1, 1);
    EXPECT_EQ(page.GetSelectedRow(), 1);
    const auto& types = page.Panel().types;
    // Row 1 of a Vexo-6 offers five types, from "Not used" (255) to "Switch Button" (0).
    ASSERT_EQ(types.size(), 5u);
    EXPECT_EQ(types[0], (Entry{"Not used", 255}));
    EXPECT_EQ(types[4], (Entry{"Switch Button", 0}));
    EXPECT_FALSE(page.Panel().labelEnabled) << "no control yet";

    page.OnTypeChosen(int(VexoControlType::RBC));
    // "3,7,9" gives a radio group of three rows: rows 1 to 3 all return the same control object,
    // row 4 none, and the on values are stored from index 1, so value[1] is 3 and value[3] is 9.
    page.OnValue(1, "3,7,9");
    const VexoPanelControl* group = model.GetControl(1, 1, 0);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->type, VexoControlType::RBC);
    EXPECT_EQ(group->values.radio.count, 3);
    for (int row : {2, 3})
        EXPECT_EQ(model.GetControl(1, row, 0), group);
    EXPECT_EQ(model.GetControl(1, 4, 0), nullptr);
    EXPECT_EQ(group->values.radio.value[1], 3);
    EXPECT_EQ(group->values.radio.value[3], 9);
    EXPECT_EQ(page.Panel().values[0], "3,7,9");
    EXPECT_EQ(page.Panel().captions[0], "ON VALUES");
    EXPECT_EQ(page.View(1)->GroupFrame().colour, 0x969696u) << "the view follows the group";

    // A text with no numbers leaves the group unchanged at three rows.
    page.OnValue(1, "x");
    EXPECT_EQ(group->values.radio.count, 3) << "a text without numbers stores nothing";

    // A Vexo-6 in slot 2 (rows 1..8 of the grid): twelve numbers, eleven taken, eight rows left.
    page.DropUnit("Vexo-6", 2);
    Pick(2, 1);
    page.OnTypeChosen(int(VexoControlType::RBC));
    page.OnValue(1, "1,2,3,4,5,6,7,8,9,10,11,12");
    const VexoPanelControl* wide = model.GetControl(2, 1, 0);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->values.radio.count, 8);
    EXPECT_EQ(wide->values.radio.value[11], 11) << "the eleventh on value is the last";
    // The shortened group is reported in a message box, yet the grid check still finds no
    // inconsistent slot (0).
    EXPECT_TRUE(boxes.Shown("Not enough space for Radio Button"));
    EXPECT_EQ(FirstInconsistentSlot(model), 0);

    // Saved and read into a fresh model with the same units: the same lines.
    CVexoManager reopened;
    // The fresh model gets the same two Vexo-6 units before any line is loaded, so the control and
    // label lines meet the units they were saved from.
    for (int slot : {1, 2}) {
        reopened.AddFrontUnit(slot);
        reopened.SetUnitType(slot, "Vexo-6");
    }
    std::istringstream lines(Saved());
    for (std::string line; std::getline(lines, line);) {
        // Saved lines end in "\r\n" and getline keeps the '\r'; for "A*B=C\r" find_last_not_of
        // gives 4, so the erase starts at 5 and drops only the '\r'.
        line.erase(line.find_last_not_of('\r') + 1);
        // The key is the text between '*' and '=', the value what follows '='; for
        // "Vexo_1*VexoControl=1,1,1,RBC,0,3,7,9" that is "VexoControl" and "1,1,1,RBC,0,3,7,9",
        // and every line must be taken (1).
        const size_t star = line.find('*');
        const size_t equals = line.find('=');
        EXPECT_EQ(reopened.LoadLine(line.substr(star + 1, equals - star - 1), line.substr(equals + 1)), 1) << line;
    }
    std::ostringstream again;
    reopened.SaveLines(again, "Vexo_1");
    // Saving the reloaded model must give back the original text line for line.
    EXPECT_EQ(again.str(), Saved());
}

// The page shows the message of a placement the model refused; the model tells the station nothing.
TEST_F(VexoConfigPresenter, RefusedPlacementsShowTheirMessageOnThePage)
{
    page.DropUnit("Vexo-6", 1);
    Pick(1, 1);
    // Row 1 takes a channel-selection group; the second one tried on row 4 is refused with the
    // first message below, and a switch button is put on row 4 instead.
    page.OnTypeChosen(int(VexoControlType::IRBC));
    Pick(1, 4);
    page.OnTypeChosen(int(VexoControlType::IRBC));
    page.OnTypeChosen(int(VexoControlType::SBC));
    Pick(1, 3);
    // A radio group on row 3 has no room before row 4 and is refused with the second message, so
    // the cell keeps type NOC.
    page.OnTypeChosen(int(VexoControlType::RBC));
    EXPECT_EQ(page.Panel().type, int(VexoControlType::NOC)) << "the panel shows the cell as the model left it";
    Pick(1, 1);
    // Widening row 1's group to five rows would cross row 4 and is refused with the third message.
    page.OnValue(1, "5");
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Channel Selection Button already exist!",
                                                     "Not enough space for a Radio Button",
                                                     "Not enough space for Button Group"}));
    EXPECT_EQ(page.Panel().values[0], "3") << "rows 1 to 3, row 4 holds the switch button";
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_EQ(FirstInconsistentSlot(model), 0);
}

TEST_F(VexoConfigPresenter, LabelWithACommaIsRefusedWithATrace)
{
    page.DropUnit("Vexo-4", 1);
    Pick(1, 2);
    page.OnTypeChosen(int(VexoControlType::SBC));
    page.OnLabel("MIC 1");
    EXPECT_EQ(model.GetLabel(1, 2), "MIC 1");
    // A label holding ',' is refused and the stored label stays "MIC 1"; the refusal is written to
    // the trace, not shown as a box.
    page.OnLabel("MIC 1,2");
    EXPECT_EQ(model.GetLabel(1, 2), "MIC 1");
    EXPECT_EQ(page.Panel().label, "MIC 1") << "the field shows the label in effect";
    EXPECT_TRUE(trace.contains("can not hold ','"));
}

TEST_F(VexoConfigPresenter, ValuesByTypeAndActionPresets)
{
    page.DropUnit("Vexo-4", 1);
    Pick(1, 5);
    // Row 5 of a Vexo-4 offers only "Not used" and "UpDown Meter".
    EXPECT_EQ(page.Panel().types, (std::vector<Entry>{{"Not used", 255}, {"UpDown Meter", 4}}));
    page.OnTypeChosen(int(VexoControlType::UDMC));
    EXPECT_EQ(page.Panel().values, (std::array<std::string, 3>{"0.50", "-80.00", "0.00"}));
    // Field 3 of an UpDown meter is its maximum, so "-6" stores -6.0.
    page.OnValue(3, "-6");
    EXPECT_FLOAT_EQ(model.GetControl(1, 5, 0)->values.meter.maximum, -6.0f);

    Pick(1, 1);
    page.OnTypeChosen(int(VexoControlType::ABC));
    EXPECT_TRUE(page.Panel().actionShown);
    EXPECT_TRUE(page.Panel().connectionsOnly);
    EXPECT_EQ(page.Panel().values[1], "U01");
    struct Case {
        int action;
        const char* typed;
        int preset;
    };
    // Only texts starting with 'U' set a preset; for {1, "12", 12} the preset stays as left by the
    // previous case (12), so the expected 12 there is not compared.
    const Case cases[] = {{2, "U1", 2}, {2, "U12", 8}, {1, "U12", 12}, {1, "12", 12} /* not "U%d": kept */};
    for (const Case& c : cases) {
        page.OnAction(c.action);
        // The preset is read before each edit so a text that is not taken can be checked against
        // the value it leaves standing.
        const int before = model.GetControl(1, 1, 0)->values.action.preset;
        page.OnValue(2, c.typed);
        EXPECT_EQ(model.GetControl(1, 1, 0)->values.action.preset, c.typed[0] == 'U' ? c.preset : before)
            << c.action << " " << c.typed;
    }
}

TEST_F(VexoConfigPresenter, DroppedNamesGoToTheAddressedControl)
{
    page.DropUnit("Vexo-6", 1);
    Pick(1, 1);
    // The line is taken (1) even while row 1 has no control to hold it; slot 0 addresses the
    // selected control.
    EXPECT_EQ(page.OnLine("function=Gain", 0), 1) << "taken, but no control to hold it";
    page.OnTypeChosen(int(VexoControlType::PBC));
    EXPECT_EQ(page.OnLine("function=Gain,Mute", 0), 1);
    EXPECT_EQ(page.OnLine("connection=Z1,Z2", 0), 1);
    // A key the page does not handle returns 0, leaving it to the default handling.
    EXPECT_EQ(page.OnLine("caption=x", 0), 0) << "left to the default handling";
    EXPECT_EQ(page.Panel().functions, (std::vector<std::string>{"Gain", "Mute"}));
    EXPECT_EQ(page.Panel().connections, (std::vector<std::string>{"Z1", "Z2"}));
    // With true the names are removed from the function list, leaving "Mute" as the control's
    // function text.
    page.RemoveNames(true, {"Gain"});
    EXPECT_EQ(CVexoManager::GetFunctionText(model.GetControl(1, 1, 0)), "Mute");
}

TEST_F(VexoConfigPresenter, RefreshLocksEditingOnlineAndMarksMissingUnits)
{
    for (int n = 0; n < 3; ++n)
        page.DropUnit(n == 1 ? "Vexo-6" : "Vexo-4", 3);
    // The first refresh at 1000 ms runs; offline, editing stays enabled and the state reads "No
    // Error".
    ASSERT_TRUE(page.OnTimer(1000));
    EXPECT_TRUE(page.GetStatus().editingEnabled);
    EXPECT_EQ(page.GetStatus().stateText, "No Error");

    station.state.online = 1;
    station.state.status = VEXO_STATUS_ONLINE;
    station.state.vexo4Count = 1;
    station.state.vexo6Count = 1;
    station.state.baudrate = "125 kBit/s";
    // The previous refresh ran at 1000, so 1199 is 199 ms later and is skipped; 1200 is the first
    // time that refreshes.
    EXPECT_FALSE(page.OnTimer(1199)) << "at most every 200 ms";
    ASSERT_TRUE(page.OnTimer(1200));
    EXPECT_FALSE(page.GetStatus().editingEnabled);
    EXPECT_TRUE(page.GetStatus().online);
    EXPECT_EQ(page.GetStatus().stateText, "");
    EXPECT_EQ(page.GetStatus().baudrate, "125 kBit/s");
    EXPECT_EQ(page.GetStatus().address, "7");
    EXPECT_EQ(page.View(1)->GetStatusText(), "");
    EXPECT_EQ(page.View(2)->GetStatusText(), "");
    // The station reports one Vexo-4 and one Vexo-6 against two Vexo-4 configured, so only slot 3,
    // the second Vexo-4, is marked NOT FOUND.
    EXPECT_EQ(page.View(3)->GetStatusText(), "Vexo-4: NOT FOUND");

    // The error and wait-config bits without the online bit give "Vexo Error" and clear the view's
    // NOT FOUND text.
    station.state.status = VEXO_STATUS_ERROR | VEXO_STATUS_WAIT_CONFIG;
    ASSERT_TRUE(page.OnTimer(1400));
    EXPECT_EQ(page.GetStatus().stateText, "Vexo Error");
    EXPECT_EQ(page.View(3)->GetStatusText(), "") << "only while the status word says online";

    page.OnAddress("12");
    page.OnPanelName(std::string(40, 'N'));
    // The address goes to the station as the line "address=12"; a panel name of 40 characters is
    // cut to 31.
    EXPECT_EQ(station.lines, (std::vector<std::string>{"address=12"}));
    EXPECT_EQ(station.state.panelName, std::string(31, 'N'));
}

TEST_F(VexoConfigPresenter, FindToggleIdentifiesTheSelectedUnit)
{
    // The find flag is set before Open, so opening the page sends "Find=1" for slot 1, selected on
    // opening.
    owner.find = 1;
    page.DropUnit("Vexo-4", 1);
    page.DropUnit("Vexo-6", 2);
    page.Open();
    EXPECT_TRUE(page.FindOn());
    EXPECT_EQ(owner.lines.back(), "Find=1") << "slot 1 selected on opening";
    Pick(2, 1);
    EXPECT_EQ(owner.lines.back(), "Find=2");
    page.OnFindToggle(false);
    EXPECT_EQ(owner.lines.back(), "Find=0");
}

// ---- the diagnostics page ---------------------------------------------------------------------

TEST(VexoDiagnosticsPresenter, CardsText)
{
    // The two counts are joined by ";  " with two spaces; a zero count is left out and two zeros
    // give an empty text.
    EXPECT_EQ(CVexoDiagnosticsPresenter::CardsText(2, 1), "2 x Vexo-4;  1 x Vexo-6");
    EXPECT_EQ(CVexoDiagnosticsPresenter::CardsText(0, 0), "");
    EXPECT_EQ(CVexoDiagnosticsPresenter::CardsText(0, 3), "3 x Vexo-6");
    EXPECT_EQ(CVexoDiagnosticsPresenter::CardsText(1, 0), "1 x Vexo-4");
}

TEST(VexoDiagnosticsPresenter, LampsButtonsAndTextsFollowTheState)
{
    FakePageStation station;
    CVexoDiagnosticsPresenter page(station);
    station.state.firmware = "1.20";
    // The first refresh at 0 runs; offline, the firmware text stays empty although the station
    // holds "1.20", and every lamp is LAMP_OFFLINE.
    ASSERT_TRUE(page.OnTimer(0));
    EXPECT_FALSE(page.GetDisplay().buttonsEnabled);
    EXPECT_EQ(page.GetDisplay().firmware, "") << "nothing shown offline";
    for (int lamp : page.GetDisplay().lamps)
        EXPECT_EQ(lamp, CVexoDiagnosticsPresenter::LAMP_OFFLINE);

    station.state.online = 1;
    station.state.operatingMode = 2;
    station.state.errorFlags = {0x00, 0, 0x08, 0x80, 0, 0, 0, 0};  // EEPROM (byte 2) and CONFIG CHECKSUM
    // This page refreshes at most every 500 ms, so 499 is skipped and 500 runs.
    EXPECT_FALSE(page.OnTimer(499));
    ASSERT_TRUE(page.OnTimer(500));
    const auto& d = page.GetDisplay();
    EXPECT_TRUE(d.buttonsEnabled);
    EXPECT_EQ(d.firmware, "1.20");
    EXPECT_TRUE(d.diagnosticChecked);
    EXPECT_FALSE(d.offChecked);
    for (int i = 0; i < CVexoDiagnosticsPresenter::LAMPS; ++i)
        EXPECT_EQ(d.lamps[size_t(i)], i == 0 || i == 10 ? 6060 : 6062) << "lamp " << i + 1;
    // A flag in byte 0 alone keeps lamp 11 at 6060 and turns lamp 1 back to 6062.
    station.state.errorFlags = {0x20, 0, 0, 0, 0, 0, 0, 0};  // EEPROM through byte 0
    ASSERT_TRUE(page.OnTimer(1000));
    EXPECT_EQ(d.lamps[10], 6060);
    EXPECT_EQ(d.lamps[0], 6062);
}

TEST(VexoDiagnosticsPresenter, CommandsAndTheFirmwareFlow)
{
    TempProgramFolder folder;
    FileDialogScript dialogs;
    TraceCollector trace;
    FakePageStation station;
    CVexoDiagnosticsPresenter page(station);
    page.OnReset();
    page.OnResetErrorFlags();
    page.OnOff(true);
    page.OnOff(false);
    page.OnDiagnostic(true);
    page.OnDiagnostic(false);
    // Off and diagnostic each send OperatingMode: off on gives 1, diagnostic on gives 2, and
    // switching either off gives 3.
    EXPECT_EQ(station.lines, (std::vector<std::string>{"Reset=1", "ResetErrorFlags=1", "OperatingMode=1",
                                                       "OperatingMode=3", "OperatingMode=2", "OperatingMode=3"}));
    station.lines.clear();

    std::filesystem::create_directories(folder.file("Firmware/Vexo"));
    const std::string image = folder.file("Firmware/Vexo/panel.bin");
    std::ofstream(image) << "image";
    // The dialog answers are used in order: an empty answer (cancelled), a path that does not
    // exist, then the written image.
    dialogs.answers = {"", folder.file("Firmware/Vexo/missing.bin"), image};
    EXPECT_FALSE(page.OnFirmwareUpdate()) << "cancelled";
    EXPECT_FALSE(page.OnFirmwareUpdate()) << "a file that is not there";
    EXPECT_TRUE(trace.contains("missing.bin is missing or unreadable"));
    EXPECT_TRUE(page.OnFirmwareUpdate());
    // Only the existing image reaches the station, as "FirmwareUpdate=" followed by its path.
    EXPECT_EQ(station.lines, (std::vector<std::string>{"FirmwareUpdate=" + image}));
    ASSERT_EQ(dialogs.requests.size(), 3u);
    EXPECT_EQ(dialogs.requests[0].title, "Select Vexo Firmware");
    EXPECT_EQ(dialogs.requests[0].filters, "Vexo Firmware (*.bin)");
    EXPECT_TRUE(dialogs.requests[0].mustExist);
    // Each dialog opens in the program folder's Firmware/Vexo with a .bin filter and asks for an
    // existing file.
    EXPECT_EQ(dialogs.requests[0].folder, folder.file("Firmware/Vexo"));
}

// ---- the front-unit views ---------------------------------------------------------------------

TEST(VexoViewPresenter, RadioGroupOfAVexo6FramesItsRows)
{
    MessageBoxScript boxes;
    CVexoManager model;
    model.AddFrontUnit(1);
    // Building the view on slot 1's unit with VEXO_UNIT_6 makes the model name that unit "Vexo-6"
    // and gives six rows.
    CVexoViewPresenter view(*model.GetFrontUnit(1), VEXO_UNIT_6);
    EXPECT_EQ(model.GetUnitName(1), "Vexo-6");
    EXPECT_EQ(view.GetRowCount(), 6);
    // A radio group placed on row 2 with count 0 still frames rows 2 to 3 when row 3 is selected:
    // the clicked cell red, the group in grey at {3, 33, 90, 96}.
    ASSERT_NE(model.PlaceControl(1, 2, VexoControlType::RBC, 0), nullptr);
    view.SelectControl(3);
    EXPECT_EQ(view.CellFrame(3), 0xFF0000u);
    EXPECT_EQ(view.CellFrame(2), CVexoViewPresenter::NO_COLOUR);
    EXPECT_EQ(view.GroupFrame(), (CVexoViewPresenter::Frame{{3, 33, 90, 96}, 0x969696}));
    view.SelectControl(5);
    EXPECT_EQ(view.CellFrame(3), CVexoViewPresenter::NO_COLOUR);
    EXPECT_EQ(view.GroupFrame().colour, CVexoViewPresenter::NO_COLOUR) << "a row of its own has no group";
    // SetActive returns true only when the state changes; a repeated true returns false.
    EXPECT_TRUE(view.SetActive(true));
    EXPECT_FALSE(view.SetActive(true));
    EXPECT_TRUE(view.SetActive(false));
    // Deactivating the view clears its selected row to 0.
    EXPECT_EQ(view.GetSelectedRow(), 0) << "leaving the selected slot clears the pick";
}

TEST(VexoViewPresenter, ChannelSelectionOfAVexo4FramesTheKnobsChannel)
{
    MessageBoxScript boxes;
    CVexoManager model;
    model.AddFrontUnit(1);
    CVexoViewPresenter view(*model.GetFrontUnit(1), VEXO_UNIT_4);
    // Building a Vexo-4 view writes the allowed-type masks into the unit, checked here at index 0
    // and 4.
    EXPECT_EQ(model.GetFrontUnit(1)->allowedTypes[0], 0x80000027u);
    EXPECT_EQ(model.GetFrontUnit(1)->allowedTypes[4], 0x10u);
    ASSERT_NE(model.PlaceControl(1, 1, VexoControlType::IRBC, 0), nullptr);
    view.SelectControl(2);
    // With a channel-selection group on row 1, selecting row 2 makes channel 1 the active channel.
    EXPECT_EQ(view.GetActiveChannel(), 1);
    view.SelectControl(5);
    EXPECT_EQ(view.GroupFrame(), (CVexoViewPresenter::Frame{{3, 32, 90, 64}, 0xA0A0A0}));
    EXPECT_EQ(view.ChannelFrame(), (CVexoViewPresenter::Frame{{3, 3, 90, 64}, 0xA0A0A0}));
    EXPECT_FALSE(view.KnobHasControl());

    // Status texts are cut to 31 characters; 35 'x' cut to 31 give the text already shown, so
    // nothing changes and false is returned.
    EXPECT_TRUE(view.SetStatusText(std::string(40, 'x')));
    EXPECT_EQ(view.GetStatusText(), std::string(31, 'x'));
    EXPECT_FALSE(view.SetStatusText(std::string(35, 'x'))) << "the same shown text";
}
