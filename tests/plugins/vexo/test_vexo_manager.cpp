// The wall station's configuration model: placement rules, its keyword lines and bad lines.
#include "CVexoManager.h"
#include "FakeVexoStation.h"
#include "TestSupport.h"
#include "VexoGridCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>

namespace {

// Tests CVexoManager, the model of a wall station's front units and their grids of panel controls,
// through its placement calls, value setters, saved lines and LoadLine. Saved and Load turn a
// model into "Vexo_1*keyword=value" lines and feed such lines back, and most tests build a model,
// save it, load the text into a fresh model and compare the saved text again. Front units must be
// added before loading, because a line for a slot without a unit is read but places nothing. A
// FakeVexoStation collects messages, change counts and sent lines, MessageBoxScript records any
// window the model would show, and TraceCollector records the traced reasons for refused lines.
std::string Saved(const CVexoManager& model)
{
    // Lines are written under the station name "Vexo_1", which is why expected lines below start
    // with "Vexo_1*" and end with "\r\n".
    std::ostringstream out;
    model.SaveLines(out, "Vexo_1");
    return out.str();
}

// A line "keyword=value" or "name*keyword=value" as the station hands it on.
int Load(CVexoManager& model, const std::string& line)
{
    // Splits at the first '=' only, so a value may itself hold further '=' characters.
    const size_t equals = line.find('=');
    std::string keyword = line.substr(0, equals);
    // Drops the station name before '*'; with no '*' find gives npos, npos + 1 wraps to 0 and
    // nothing is erased, so "Vexo_1*VexoControl=1,4" and "VexoControl=1,4" both give the keyword
    // "VexoControl" and the value "1,4".
    keyword.erase(0, keyword.find('*') + 1);
    // The answer of LoadLine: in these tests 1 for a line that was read, even one that placed
    // nothing, and 0 for one refused as unreadable.
    return model.LoadLine(keyword, line.substr(equals + 1));
}

void LoadAll(CVexoManager& model, const std::string& text)
{
    // getline splits only at '\n', so each line from saved text still ends with the '\r' of "\r\n"
    // and LoadLine must read its value with that trailing character; text ending in '\n' yields no
    // empty last line.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(Load(model, line), 1) << line;
}

// Every listed control stands in the grid and every control of the grid is listed.
void ExpectConsistent(const CVexoManager& model)
{
    // An answer of 0 means no slot was found where the grid and the list of controls disagree.
    EXPECT_EQ(FirstInconsistentSlot(model), 0);
}

// Units as the station's slots line creates them: a Vexo-4 in slot 1, slot 2 empty, a Vexo-6 in slot 3.
void AddUnits(CVexoManager& model)
{
    // Slot 2 keeps no unit, which the tests use as the empty slot; the type is set only after the
    // unit exists.
    model.AddFrontUnit(1);
    model.SetUnitType(1, "Vexo-4");
    model.AddFrontUnit(3);
    model.SetUnitType(3, "Vexo-6");
}

VexoControlValues GroupRecord(int count, std::initializer_list<int> values)
{
    // Value-initialised so values not listed stay 0.
    VexoControlValues record{};
    // Values fill from index 0 and may outnumber the count: GroupRecord(3, {0, 10, 20, 30}) stores
    // 30 at index 3 with a count of 3, which the round trip below checks survives.
    int i = 0;
    for (int value : values)
        record.radio.value[i++] = value;
    // The count is set after the values, on the record handed to SetGroupValues, which may still
    // cut it to the rows that are free.
    record.SetCount(uint8_t(count));
    return record;
}

// A configuration with every kind of control, groups, several columns, names and labels.
void BuildFullModel(CVexoManager& model)
{
    AddUnits(model);
    VexoPanelControl* sbc = model.PlaceControl(1, 1, VexoControlType::SBC, 0);
    // Button values are on then off.
    sbc->values.button = {3, -7};
    // A name may hold '.' and blanks; the round trip checks the text comes back unchanged.
    model.AddFunctions(sbc, "Main Hall.Gain,Lobby Mute");
    model.AddConnections(sbc, "Matrix_1,Fader 2");
    // A channel selection in column 0 at row 2; the record's count of 2 makes it two rows and two
    // channels, which also bounds the columns used below in slot 1.
    model.PlaceControl(1, 2, VexoControlType::IRBC, 0);
    VexoControlValues channels{};
    channels.SetCount(2);
    model.SetGroupValues(1, 2, channels);
    VexoPanelControl* preset = model.PlaceControl(1, 4, VexoControlType::ABC, 0);
    // Saved as "ABC,OstraAPRESETLOAD,U07": the action as that keyword and the preset as 'U' with
    // two digits.
    preset->values.action = {VEXO_ACTION_REMOTE_PRESET, 7};
    // Saved as "1,5,1,UDMC,1.50,-60.00,-10.00": the third meter value first, each with two
    // decimals, and column index 0 written as column 1.
    model.PlaceControl(1, 5, VexoControlType::UDMC, 0)->values.meter = {-60.0f, -10.0f, 1.5f};
    // Column index 1 lies within the two channels of the selection above, so this placement is
    // accepted.
    model.AddFunctions(model.PlaceControl(1, 5, VexoControlType::UDMC, 1), "Zone B");
    model.PlaceControl(1, 6, VexoControlType::RBC, 0);
    // A count of 3 from row 6 takes rows 6, 7 and 8.
    model.SetGroupValues(1, 6, GroupRecord(3, {0, 10, 20, 30}));
    // Fills every label of slot 1 so the label line has no empty field.
    for (int n = 1; n <= VEXO_LABELS; ++n)
        model.SetLabel(1, n, "Label " + std::to_string(n));

    model.PlaceControl(3, 1, VexoControlType::PBC, 0)->values.button = {9, 4};
    model.PlaceControl(3, 2, VexoControlType::ABC, 0)->values.action = {VEXO_ACTION_NONE, 0};
    // Slot 3 has no channel selection, so its controls may stand in any column.
    model.PlaceControl(3, 3, VexoControlType::RBC, 0);
    model.SetGroupValues(3, 3, GroupRecord(2, {5, 6, 7}));
    // A group whose rows have another control beside them in a later column.
    model.PlaceControl(3, 5, VexoControlType::RBC, 0);
    // A control beside a group row in a later column; the group placed just above still spans rows
    // 5 and 6, as the round trip checks.
    model.PlaceControl(3, 5, VexoControlType::SBC, 1);
    model.PlaceControl(3, 7, VexoControlType::ABC, 0);
    model.PlaceControl(3, 8, VexoControlType::SBC, 0);
    model.SetLabel(3, 1, "Stage");
    // A label of only blanks is saved as it is, as the last of the eight fields in the line
    // "3,Stage,,,,,,,  ".
    model.SetLabel(3, 8, "  ");
}

TEST(VexoManager, SavedLinesLoadBackIntoTheSameConfiguration)
{
    FakeVexoStation station;
    CVexoManager model(&station);
    BuildFullModel(model);
    const std::string saved = Saved(model);

    CVexoManager loaded(&station);
    // The loaded model gets the same units first; without them every control line would place
    // nothing.
    AddUnits(loaded);
    LoadAll(loaded, saved);
    EXPECT_EQ(Saved(loaded), saved);
    ExpectConsistent(loaded);
    for (int slot : {1, 3})
        EXPECT_EQ(Picture(loaded, slot), Picture(model, slot));
    EXPECT_EQ(CVexoManager::GetFunctionText(loaded.GetControl(1, 1, 0)), "Main Hall.Gain,Lobby Mute");
    // Row 7 belongs to the group placed at row 6, so this reads the group's fourth value, which
    // lies beyond its count of 3.
    EXPECT_EQ(loaded.GetControl(1, 7, 0)->values.radio.value[3], 30);
    // Both rows of a group give the same control object.
    EXPECT_EQ(loaded.GetControl(3, 5, 0), loaded.GetControl(3, 6, 0));
    EXPECT_NE(saved.find("Vexo_1*VexoControl=1,4,1,ABC,OstraAPRESETLOAD,U07\r\n"), std::string::npos);
    EXPECT_NE(saved.find("Vexo_1*VexoControl=1,5,1,UDMC,1.50,-60.00,-10.00\r\n"), std::string::npos);
    EXPECT_NE(saved.find("Vexo_1*VexoControlLabel=3,Stage,,,,,,,  \r\n"), std::string::npos);
}

// A model without a station: loading still works and no messages are collected.
TEST(VexoManager, OlderLineFormsMeanTheFirstColumn)
{
    CVexoManager model;
    AddUnits(model);
    // The older form has no column field, so the control goes to column index 0 and reads as
    // "2c1".
    EXPECT_EQ(Load(model, "control=1,2,SBC,1,0"), 1);
    EXPECT_EQ(Load(model, "control_function=1,2,Hall Gain,Mute"), 1);
    EXPECT_EQ(Load(model, "control_connection=1,2,Matrix_1"), 1);
    // Labels from the second onward: "Up" is label 1 and "Down" label 2 of slot 3.
    EXPECT_EQ(Load(model, "button_label=3,Up,Down"), 1);

    const VexoPanelControl* control = model.GetControl(1, 2, 0);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->type, VexoControlType::SBC);
    EXPECT_EQ(control->values.button.on, 1);
    EXPECT_EQ(control->values.button.off, 0);
    EXPECT_EQ(CVexoManager::GetFunctionText(control), "Hall Gain,Mute");
    EXPECT_EQ(CVexoManager::GetConnectionText(control), "Matrix_1");
    EXPECT_EQ(model.GetLabel(3, 2), "Down");
    EXPECT_EQ(Picture(model, 1), "2c1=SBC");
}

struct PlacementCase {
    const char* name;
    std::vector<std::string> lines;
    // The answer to the last line of the case, the earlier answers are not checked.
    int lastAnswer;
    const char* slot1;    // Picture of slot 1 afterwards
    const char* message;  // the message the station shows, "" for none
};

TEST(VexoManager, PlacementRules)
{
    // Rows in these lines run 1 to 8 and columns are 1-based; refusals and cuts still answer 1,
    // and only the station receives their message.
    const PlacementCase cases[] = {
        {"radio group on row 7 takes rows 7 and 8", {"VexoControl=1,7,1,RBC,0,1,2"}, 1, "7c1=RBC 8c1=RBC", ""},
        {"radio group on row 8 is refused", {"VexoControl=1,8,1,RBC,0,1,2"}, 1, "",
         "Not enough space for a Radio Button"},
        {"radio group needs the row below free",
         {"VexoControl=1,4,1,SBC,1,0", "VexoControl=1,3,1,RBC,0,1,2"}, 1, "4c1=SBC",
         "Not enough space for a Radio Button"},
        {"a line for an occupied cell replaces its control",
         {"VexoControl=1,3,1,SBC,1,0", "VexoControl=1,3,1,PBC,5,6"}, 1, "3c1=PBC", ""},
        {"replacing one row of a group removes the whole group",
         {"VexoControl=1,3,1,RBC,0,1,2", "VexoControl=1,4,1,SBC,1,0"}, 1, "4c1=SBC", ""},
        {"NOC on a channel selection clears the other columns",
         {"VexoControl=1,1,1,SBC,1,0", "VexoControl=1,2,1,IRBC,4", "VexoControl=1,5,2,UDMC,0.5,-80,0",
          "VexoControl=1,5,4,UDMC,0.5,-80,0", "VexoControl=1,2,1,NOC,"},
         1, "1c1=SBC", ""},
        {"NOC on a plain control empties only its cell",
         {"VexoControl=1,5,2,SBC,1,0", "VexoControl=1,5,3,SBC,1,0", "VexoControl=1,5,2,NOC,"}, 1, "5c3=SBC", ""},
        {"channel selection on row 8 is refused", {"VexoControl=1,8,1,IRBC,2"}, 1, "",
         "Not enough space for Button Group"},
        {"a second channel selection is refused", {"VexoControl=1,1,1,IRBC,2", "VexoControl=1,5,1,IRBC,2"}, 1,
         "1c1=IRBC 2c1=IRBC", "Channel Selection Button already exist!"},
        {"a channel selection takes the control below whole",
         {"VexoControl=1,3,1,RBC,0,1,2", "VexoControl=1,2,1,IRBC,2"}, 1, "2c1=IRBC 3c1=IRBC", ""},
        {"a channel selection keeps the columns of its channels",
         {"VexoControl=1,5,2,SBC,1,0", "VexoControl=1,5,3,SBC,1,0", "VexoControl=1,1,1,IRBC,2"}, 1,
         "1c1=IRBC 2c1=IRBC 5c2=SBC", ""},
        {"a radio group longer than the rows left is cut", {"VexoControl=1,6,1,RBC,0,1,2,3,4"}, 1,
         "6c1=RBC 7c1=RBC 8c1=RBC", "Not enough space for Radio Button"},
        {"a radio group stops at the next control",
         {"VexoControl=1,5,1,SBC,1,0", "VexoControl=1,3,1,RBC,0,1,2,3"}, 1, "3c1=RBC 4c1=RBC 5c1=SBC",
         "Not enough space for Radio Button"},
        {"a radio group without on values keeps one row", {"VexoControl=1,3,1,RBC,5"}, 1, "3c1=RBC", ""},
        {"a channel selection whose count does not read has two channels",
         {"VexoControl=1,5,2,SBC,1,0", "VexoControl=1,5,3,UDMC,0.5,-80,0", "VexoControl=1,1,1,IRBC,x"}, 1,
         "1c1=IRBC 2c1=IRBC 5c2=SBC", ""},
        {"channel count 0 keeps one row", {"VexoControl=1,3,1,IRBC,0"}, 1, "3c1=IRBC", ""},
        {"channel count -1 keeps one row", {"VexoControl=1,3,1,IRBC,-1"}, 1, "3c1=IRBC", ""},
        {"channel count 300 ends at row 8", {"VexoControl=1,5,1,IRBC,300"}, 1,
         "5c1=IRBC 6c1=IRBC 7c1=IRBC 8c1=IRBC", "Not enough space for Button Group"},
        {"a line for a slot without unit places nothing but is read", {"VexoControl=2,1,1,SBC,1,0"}, 1, "", ""},
        {"the labels line of an empty slot is refused", {"VexoControlLabel=2,a,b"}, 0, "", ""},
    };
    for (const PlacementCase& c : cases) {
        // Names the failing case in gtest's output, since all cases share one loop.
        SCOPED_TRACE(c.name);
        // Fresh box script, station and model per case, so messages of one case never reach the
        // next.
        MessageBoxScript boxes;
        FakeVexoStation station;
        CVexoManager model(&station);
        AddUnits(model);
        int answer = -1;
        for (const std::string& line : c.lines)
            answer = Load(model, line);
        EXPECT_EQ(answer, c.lastAnswer);
        EXPECT_EQ(Picture(model, 1), c.slot1);
        // No case touches slot 2, which has no unit.
        EXPECT_EQ(Picture(model, 2), "");
        ExpectConsistent(model);
        // The station shows the message of a refusal; the model shows no window.
        if (*c.message)
            EXPECT_EQ(station.messages, std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(station.messages.empty()) << station.messages.front();
        EXPECT_TRUE(boxes.texts.empty());
    }
}

// A station's model with the units of AddUnits and the lines read; a placement's check that the
// model showed nothing, told the station nothing and stayed consistent.
struct LoadedStation {
    // Every line must answer 1, so a case never starts from a partly refused set of lines.
    explicit LoadedStation(const std::vector<std::string>& lines)
    {
        AddUnits(model);
        for (const std::string& line : lines)
            EXPECT_EQ(Load(model, line), 1) << line;
    }
    void ExpectSilentAndConsistent() const
    {
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_TRUE(station.messages.empty());
        ExpectConsistent(model);
    }

    // Declared first so that window calls are recorded while the constructor's lines load.
    MessageBoxScript boxes;
    FakeVexoStation station;
    // Declared after the station it points to, so the station is built before and destroyed after
    // the model.
    CVexoManager model{&station};
};

// Each reason a placement answers, and its message, with the model showing nothing and telling
// the station nothing: whoever placed shows the message.
struct ReasonCase {
    const char* name;
    std::vector<std::string> lines;
    // The column here is 0-based: column 4 is the fifth column, which has no cell.
    int slot, row, column;
    VexoControlType type;
    VexoPlaceReason reason;
    bool changed;
    const char* message;  // null for none
};

TEST(VexoManager, PlacementAnswersItsReasonAndShowsNothing)
{
    using enum VexoPlaceReason;
    using enum VexoControlType;
    // A radio group taking rows 3 and 4.
    const std::string radio = "VexoControl=1,3,1,RBC,0,1,2";
    // A channel selection of two channels in rows 1 and 2.
    const std::string selection = "VexoControl=1,1,1,IRBC,2";
    // A refusal may still change the model: over the controls at rows 3 and 4 the radio group is
    // refused yet changed is true.
    const ReasonCase cases[] = {
        {"a free cell", {}, 1, 3, 0, SBC, Placed, true, nullptr},
        {"not used on an empty cell", {}, 1, 3, 0, NOC, Emptied, true, nullptr},
        {"an empty slot", {}, 2, 1, 0, SBC, NoCell, false, nullptr},
        {"row 9", {}, 1, 9, 0, SBC, NoCell, false, nullptr},
        {"column 5", {}, 1, 1, 4, SBC, NoCell, false, nullptr},
        {"a channel selection in the second column", {}, 1, 1, 1, IRBC, NotFirstColumn, false, nullptr},
        {"a control beyond the channels", {selection}, 1, 5, 2, UDMC, BeyondChannels, false, nullptr},
        {"a radio group on row 8", {}, 1, 8, 0, RBC, NoRoomForRadioGroup, false, "Not enough space for a Radio Button"},
        {"a radio group over a control above another", {"VexoControl=1,3,1,SBC,1,0", "VexoControl=1,4,1,SBC,1,0"},
         1, 3, 0, RBC, NoRoomForRadioGroup, true, "Not enough space for a Radio Button"},
        {"a second channel selection", {selection}, 1, 5, 0, IRBC, SecondChannelSelection, false,
         "Channel Selection Button already exist!"},
        {"a channel selection on row 8", {}, 1, 8, 0, IRBC, NoRoomForChannelSelection, false,
         "Not enough space for Button Group"},
        {"a radio group over a radio group", {radio}, 1, 4, 0, RBC, Placed, true, nullptr},
    };
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedStation loaded(c.lines);
        const int changes = loaded.station.changes;
        const VexoPlacement placed = loaded.model.Place(c.slot, c.row, c.type, c.column);
        EXPECT_EQ(placed.reason, c.reason);
        // Only a placed control is handed back; every other reason answers null.
        EXPECT_EQ(placed.control != nullptr, c.reason == Placed);
        EXPECT_EQ(placed.changed, c.changed);
        // The station counts a change exactly when the placement reports one.
        EXPECT_EQ(loaded.station.changes > changes, c.changed);
        // VexoPlaceMessage answers null for reasons that carry no message.
        EXPECT_STREQ(VexoPlaceMessage(placed.reason), c.message);
        loaded.ExpectSilentAndConsistent();
    }
}

// PlaceGroup gives the group already standing at a row a new count, cutting it where rows or
// controls run out.
TEST(VexoManager, GroupPlacementAnswersItsReasonAndShowsNothing)
{
    using enum VexoPlaceReason;
    const struct {
        const char* name;
        std::vector<std::string> lines;
        int row;
        int count;
        VexoPlaceReason reason;
        int rows;  // rows the group stands in afterwards
        const char* message;
    } cases[] = {
        {"a radio group that fits", {"VexoControl=1,3,1,RBC,0,1,2"}, 3, 4, Placed, 4, nullptr},
        {"a radio group cut by the control below", {"VexoControl=1,3,1,RBC,0,1,2", "VexoControl=1,6,1,SBC,1,0"}, 3, 4,
         RadioGroupCut, 3, "Not enough space for Radio Button"},
        {"a channel selection cut at row 8", {"VexoControl=1,6,1,IRBC,2"}, 6, 5, ChannelSelectionCut, 3,
         "Not enough space for Button Group"},
        {"a switch button", {"VexoControl=1,3,1,SBC,1,0"}, 3, 2, NoGroup, 0, nullptr},
        {"an empty cell", {}, 3, 2, NoGroup, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedStation loaded(c.lines);
        VexoControlValues record{};
        record.SetCount(uint8_t(c.count));
        // Slot 1, column 0: the cut cases trace as rows 3 to 5 before the control at row 6, and
        // rows 6 to 8 at the last row.
        const VexoPlacement placed = loaded.model.PlaceGroup(1, c.row, 0, record);
        EXPECT_EQ(placed.reason, c.reason);
        EXPECT_STREQ(VexoPlaceMessage(placed.reason), c.message);
        int rows = 0;
        for (int row = 1; row <= VEXO_ROWS; ++row)
            rows += placed.control && loaded.model.GetControl(1, row, 0) == placed.control;
        EXPECT_EQ(rows, c.rows);
        loaded.ExpectSilentAndConsistent();
    }
}

TEST(VexoManager, GroupCountsFollowTheRowsTaken)
{
    MessageBoxScript boxes;
    CVexoManager model;
    AddUnits(model);
    // Five on values from row 6 are cut to the three rows left.
    Load(model, "VexoControl=1,6,1,RBC,0,1,2,3,4");
    EXPECT_EQ(model.GetControl(1, 6, 0)->values.radio.count, 3);
    Load(model, "VexoControl=1,2,1,IRBC,300");
    // 300 channels from row 2 become 4, fewer than the seven rows from 2 to 8, so the count is
    // held to four here.
    EXPECT_EQ(model.GetControl(1, 2, 0)->values.channels.count, 4);
    // The unit keeps the row of its channel selection, and NOC at that row sets it back to 0.
    EXPECT_EQ(model.GetFrontUnit(1)->channelSelectionRow, 2);
    Load(model, "VexoControl=1,2,1,NOC,");
    EXPECT_EQ(model.GetFrontUnit(1)->channelSelectionRow, 0);
}

struct BadLine {
    const char* name;
    std::string line;
    // 1 for a line read that placed nothing, 0 for a line refused.
    int answer;
    const char* trace;
};

TEST(VexoManager, BadLinesChangeNothingAndAreTraced)
{
    // A value of 5000 characters makes the whole line unread, while the 3000-character value below
    // is cut and the line read.
    const std::string longText(5000, '7');
    const BadLine cases[] = {
        {"row 9", "VexoControl=1,9,1,SBC,1,0", 1, "placed nothing"},
        {"row 0", "VexoControl=1,0,1,SBC,1,0", 1, "placed nothing"},
        {"slot 0", "VexoControl=0,1,1,SBC,1,0", 1, "placed nothing"},
        {"slot 4", "VexoControl=4,1,1,SBC,1,0", 1, "placed nothing"},
        {"column 5", "VexoControl=1,1,5,SBC,1,0", 1, "placed nothing"},
        {"no type", "VexoControl=1,2,1", 0, "lacks"},
        {"older form without type", "control=1,2", 0, "lacks"},
        {"slot not a number", "VexoControl=x,2,1,SBC,1,0", 0, "lacks"},
        {"unknown type", "VexoControl=1,2,1,XYZ,1,0", 0, "names no control type"},
        {"names without column", "VexoControlFunction=1,1", 0, "lacks"},
        {"names for an empty cell", "VexoControlFunction=1,3,3,Gain", 0, "without control"},
        {"names for slot 4", "VexoControlConnection=4,1,1,Matrix_1", 0, "without control"},
        {"labels without slot", "VexoControlLabel=", 0, "no occupied slot"},
        {"labels for slot 4", "VexoControlLabel=4,a", 0, "no occupied slot"},
        {"long control values", "VexoControl=1,1,1,SBC," + longText, 0, "not read"},
        {"long names", "VexoControlFunction=1,1,1," + longText, 0, "not read"},
        {"long labels", "VexoControlLabel=1," + longText, 0, "not read"},
        {"long older labels", "button_label=1," + longText, 0, "not read"},
    };
    for (const BadLine& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxScript boxes;
        CVexoManager model;
        // Each bad line is tried on the full configuration so that any change would show in the
        // saved text.
        BuildFullModel(model);
        const std::string before = Saved(model);
        TraceCollector traces;
        EXPECT_EQ(Load(model, c.line), c.answer);
        // Equal saved text before and after shows the line changed nothing.
        EXPECT_EQ(Saved(model), before);
        // The trace text names which reason refused or emptied the line.
        EXPECT_TRUE(traces.contains(c.trace));
        EXPECT_TRUE(boxes.texts.empty());
    }
}

TEST(VexoManager, LongValuesWithinALineAreCut)
{
    CVexoManager model;
    AddUnits(model);
    const std::string longText(3000, 'L');
    EXPECT_EQ(Load(model, "VexoControlLabel=1," + longText + ",b"), 1);
    // A label is cut to 31 characters, and the field after the long one is still read.
    EXPECT_EQ(model.GetLabel(1, 1), std::string(31, 'L'));
    EXPECT_EQ(model.GetLabel(1, 2), "b");
    Load(model, "VexoControl=1,1,1,SBC," + longText + ",4");
    // The long on value does not read, so the button keeps its on value of 1.
    EXPECT_EQ(model.GetControl(1, 1, 0)->values.button.on, 1);
}

TEST(VexoManager, NameListsAndChangeMarks)
{
    FakeVexoStation station;
    CVexoManager model(&station);
    AddUnits(model);
    // The station counts a change mark only when a name list actually changes.
    VexoPanelControl* control = model.PlaceControl(1, 1, VexoControlType::SBC, 0);

    struct Step {
        std::function<void()> run;
        const char* functions;
        bool marks;
    };
    // Names keep the order of their first appearance: duplicates and empty names are dropped, and
    // removing absent names changes nothing.
    const Step steps[] = {
        {[&] { model.AddFunctions(control, "A,B,A"); }, "A,B", true},
        {[&] { model.AddFunctions(control, "B"); }, "A,B", false},
        {[&] { model.AddFunctions(control, "C,,A"); }, "A,B,C", true},
        {[&] { model.RemoveFunctions(control, "X"); }, "A,B,C", false},
        {[&] { model.RemoveFunctions(control, "A,C"); }, "B", true},
        {[&] { model.ClearFunctions(control); }, "", false},
    };
    for (const Step& step : steps) {
        const int before = station.changes;
        step.run();
        EXPECT_EQ(CVexoManager::GetFunctionText(control), step.functions);
        EXPECT_EQ(station.changes > before, step.marks) << step.functions;
    }
    // Connections keep a list of their own.
    model.AddConnections(control, "Matrix_1");
    EXPECT_EQ(CVexoManager::GetConnectionText(control), "Matrix_1");
    // A null control gives empty text rather than failing.
    EXPECT_EQ(CVexoManager::GetFunctionText(nullptr), "");
}

TEST(VexoManager, UnitsAndLabels)
{
    FakeVexoStation station;
    CVexoManager model(&station);
    AddUnits(model);
    EXPECT_EQ(model.CountFrontUnits(), 2);
    EXPECT_EQ(model.GetUnitName(2), "");

    // An unknown type name is kept as the unit's name while its type code keeps the earlier Vexo-4
    // value.
    model.SetUnitType(1, "Prototype");  // not a known type: the code stays
    EXPECT_EQ(model.GetUnitName(1), "Prototype");
    EXPECT_EQ(model.GetUnitType(1), VEXO_UNIT_4);
    // "na" sets the type code to none.
    model.SetUnitType(3, "na");
    EXPECT_EQ(model.GetUnitType(3), VEXO_UNIT_NONE);

    // Swapping into the empty slot 2 moves the unit and updates its slot field to... the test
    // expects 1, so the slot field keeps the unit's earlier slot.
    model.SwapFrontUnits(1, 2);
    EXPECT_EQ(model.GetFrontUnit(1), nullptr);
    EXPECT_EQ(model.GetFrontUnit(2)->slot, 1);

    TraceCollector traces;
    // A label too long is cut to 31 characters and still answers true.
    EXPECT_TRUE(model.SetLabel(2, 1, std::string(40, 'x')));
    EXPECT_EQ(model.GetLabel(2, 1), std::string(31, 'x'));
    // A ',' would split the saved label line, so such a label is refused, left empty and traced.
    EXPECT_FALSE(model.SetLabel(2, 2, "Left,Right"));
    EXPECT_EQ(model.GetLabel(2, 2), "");
    EXPECT_TRUE(traces.contains("can not hold ','"));
    // Label 9 is beyond the labels of a slot.
    EXPECT_FALSE(model.SetLabel(2, 9, "x"));

    model.SendFind(3);
    // SendFind hands the station one line, "Find=3"; GetFindValue reads back what the station
    // holds.
    EXPECT_EQ(station.lines, std::vector<std::string>{"Find=3"});
    station.find = 5;
    EXPECT_EQ(model.GetFindValue(), 5);

    // Slot 2 now holds the unit swapped from slot 1, leaving one unit.
    model.RemoveFrontUnit(2);
    EXPECT_EQ(model.CountFrontUnits(), 1);
}

TEST(VexoManager, ActionButtonsTakeTheirPresetFromTheAction)
{
    CVexoManager model;
    AddUnits(model);
    // Each line replaces the control in the same cell, so every case starts from a new control's
    // defaults of a matrix preset action with preset 1.
    const struct {
        const char* line;
        int action;
        int preset;
    } cases[] = {
        {"VexoControl=1,1,1,ABC,Z4700PRESETLOAD,U12", VEXO_ACTION_MATRIX_PRESET, 12},
        {"VexoControl=1,1,1,ABC,OstraAPRESETLOAD,x", VEXO_ACTION_REMOTE_PRESET, 0},
        {"VexoControl=1,1,1,ABC,NONE,U05", VEXO_ACTION_NONE, 0},
        {"VexoControl=1,1,1,ABC,OstraAPRESETLOAD", VEXO_ACTION_MATRIX_PRESET, 1},  // no preset: defaults stay
        {"VexoControl=1,1,1,ABC,OTHER,U05", VEXO_ACTION_MATRIX_PRESET, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Load(model, c.line), 1);
        const VexoControlValues& values = model.GetControl(1, 1, 0)->values;
        EXPECT_EQ(values.action.action, c.action) << c.line;
        EXPECT_EQ(values.action.preset, c.preset) << c.line;
    }
}

// Lines read into a fresh model write the same lines again; the first lines written must
// already hold what was read.
struct ReadBackCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> written;  // lines the first save holds
};

TEST(VexoManager, LinesReadBackAsTheyWereWritten)
{
    // The radio group without values is saved as "0,1", and lines come out in column order, column
    // 1 before column 3.
    const ReadBackCase cases[] = {
        {"an action button in another column keeps the first column's preset",
         {"VexoControl=1,1,1,ABC,Z4700PRESETLOAD,U05", "VexoControl=1,1,2,ABC,NONE,"},
         {"Vexo_1*VexoControl=1,1,1,ABC,Z4700PRESETLOAD,U05", "Vexo_1*VexoControl=1,1,2,ABC,NONE,"}},
        {"radio groups in two columns of one row keep their own counts",
         {"VexoControl=1,3,3,RBC", "VexoControl=1,3,1,RBC"},
         {"Vexo_1*VexoControl=1,3,1,RBC,0,1", "Vexo_1*VexoControl=1,3,3,RBC,0,1"}},
        {"a channel selection placed after a control beyond its channels",
         {"VexoControl=1,1,4,SBC,1,0", "VexoControl=1,5,1,IRBC,2"}, {"Vexo_1*VexoControl=1,5,1,IRBC,2"}},
        {"names keep no blanks around them", {"VexoControl=1,2,1,SBC,1,0", "VexoControlFunction=1,2,1, Gain ,Mute  "},
         {"Vexo_1*VexoControlFunction=1,2,1,Gain,Mute"}},
    };
    for (const ReadBackCase& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxScript boxes;
        CVexoManager model;
        AddUnits(model);
        for (const std::string& line : c.lines)
            Load(model, line);
        const std::string saved = Saved(model);
        // Each expected line must stand whole in the save, with its "\r\n".
        for (const std::string& line : c.written)
            EXPECT_NE(saved.find(line + "\r\n"), std::string::npos) << line << "\n" << saved;
        CVexoManager loaded;
        AddUnits(loaded);
        LoadAll(loaded, saved);
        EXPECT_EQ(Saved(loaded), saved);
        ExpectConsistent(loaded);
    }
}

// A channel selection may only stand in column index 0, and its channel count bounds the columns
// of every row.
TEST(VexoManager, ChannelSelectionsStandInTheFirstColumnAndBoundTheOthers)
{
    MessageBoxScript boxes;
    TraceCollector trace;
    CVexoManager model;
    AddUnits(model);
    // Column index 1 is refused with a null answer and a trace.
    EXPECT_EQ(model.PlaceControl(1, 2, VexoControlType::IRBC, 1), nullptr);
    EXPECT_TRUE(trace.contains("a channel selection stands in the first column"));
    model.PlaceControl(1, 2, VexoControlType::IRBC, 0);
    EXPECT_NE(model.PlaceControl(1, 6, VexoControlType::UDMC, 1), nullptr);
    // With 2 channels, column indexes 0 and 1 are open and index 2 is refused, traced as column 3.
    EXPECT_EQ(model.PlaceControl(1, 6, VexoControlType::UDMC, 2), nullptr);
    EXPECT_TRUE(trace.contains("slot 1 has 2 channels, no control in column 3"));
    EXPECT_EQ(Picture(model, 1), "2c1=IRBC 3c1=IRBC 6c2=UDMC");
}

// A configuration built by the model's own operations, at random: units, controls of every type
// in every column, group counts, values, names with blanks and labels.
class RandomConfiguration {
public:
    // The same seed always builds the same configuration, so a failing seed can be rerun.
    explicit RandomConfiguration(uint32_t seed) : m_random(seed) {}

    void Build(CVexoManager& model)
    {
        // Each slot gets a unit with a chance of one in two.
        for (int slot = 1; slot <= VEXO_SLOTS; ++slot)
            if (Chance(2))
                model.AddFrontUnit(slot);
        // Up to 40 attempts, fewer placements: attempts on slots without a unit are skipped.
        const int steps = Between(0, 40);
        for (int step = 0; step < steps; ++step) {
            const int slot = Between(1, VEXO_SLOTS);
            if (!model.GetFrontUnit(slot))
                continue;
            if (Chance(6)) {
                // Labels up to 40 characters, so some are cut at 31, drawn with the label-only
                // characters too.
                model.SetLabel(slot, Between(1, VEXO_LABELS), Text(Between(0, 40), false));
                continue;
            }
            const int row = Between(1, VEXO_ROWS);
            // Half the placements go to column 0, the rest to columns 1 to 3, where a channel
            // selection may refuse them.
            const int column = Chance(2) ? 0 : Between(1, VEXO_COLUMNS - 1);
            static constexpr VexoControlType kTypes[] = {VexoControlType::SBC, VexoControlType::PBC,
                                                         VexoControlType::RBC, VexoControlType::UDMC,
                                                         VexoControlType::ABC, VexoControlType::IRBC,
                                                         VexoControlType::NOC};
            const VexoControlType type = kTypes[Between(0, int(std::size(kTypes)) - 1)];
            // A refused placement answers null and is not filled.
            if (VexoPanelControl* control = model.PlaceControl(slot, row, type, column))
                Fill(model, slot, row, column, *control);
        }
    }

private:
    void Fill(CVexoManager& model, int slot, int row, int column, VexoPanelControl& control)
    {
        VexoControlValues& values = control.values;
        switch (control.type) {
        case VexoControlType::SBC:
        case VexoControlType::PBC:
            values.button = {Between(-1000, 1000), Between(-1000, 1000)};
            break;
        case VexoControlType::UDMC:
            values.meter = {Quarter(), Quarter(), Quarter()};
            break;
        case VexoControlType::ABC:
            // Presets from 0 to 150; an action of none gets preset 0, as the loader reads "NONE"
            // with preset 0.
            values.action = {Between(0, 2), Between(0, 150)};
            if (values.action.action == VEXO_ACTION_NONE)
                values.action.preset = 0;
            break;
        case VexoControlType::RBC:
        case VexoControlType::IRBC: {
            VexoControlValues record{};
            for (int32_t& value : record.radio.value)
                value = Between(-50, 50);
            // Counts 0 to 9, more than any group can hold, so SetGroupValues must cut them.
            record.SetCount(uint8_t(Between(0, 9)));
            // Only column 0 goes through SetGroupValues; other columns get values copied while
            // their count stays.
            if (column == 0)
                model.SetGroupValues(slot, row, record);
            else
                std::copy(std::begin(record.radio.value), std::end(record.radio.value), values.radio.value);
            break;
        }
        default:
            break;
        }
        if (Chance(2))
            model.AddFunctions(&control, Names());
        if (Chance(2))
            model.AddConnections(&control, Names());
    }

    // True with a chance of one in oneIn.
    bool Chance(int oneIn) { return Between(1, oneIn) == 1; }
    // Both bounds are inclusive: Between(1, 2) gives 1 or 2.
    int Between(int first, int last) { return std::uniform_int_distribution<int>(first, last)(m_random); }
    // Multiples of 0.25 from -100 to 100, which the two decimals of a saved meter value hold
    // exactly: -400 / 4 is -100.00.
    float Quarter() { return float(Between(-400, 400)) / 4; }
    std::string Text(int length, bool name)
    {
        // Neither set holds ',', which separates names and labels in saved lines.
        static const std::string kLetters = "abcXYZ019 _.-/";
        static const std::string kLabelOnly = "*=;\"'";
        // The conditional yields a temporary string, whose life the const reference extends to the
        // end of the function.
        const std::string& letters = name ? kLetters : kLetters + kLabelOnly;
        std::string text;
        for (int i = 0; i < length; ++i)
            text += letters[size_t(Between(0, int(letters.size()) - 1))];
        return text;
    }
    std::string Names()
    {
        std::string list;
        // One to four names of up to 12 characters; empty names are dropped by the model.
        for (int n = Between(1, 4); n > 0; --n)
            list += (list.empty() ? "" : ",") + Text(Between(0, 12), true);
        return list;
    }

    std::mt19937 m_random;
};

TEST(VexoManager, RandomConfigurationsReadBackAsTheyWereWritten)
{
    MessageBoxScript boxes;
    TraceCollector trace;
    // 500 fixed seeds, so a failure repeats on every run.
    for (uint32_t seed = 1; seed <= 500; ++seed) {
        CVexoManager model;
        RandomConfiguration(seed).Build(model);
        const std::string saved = Saved(model);
        CVexoManager loaded;
        // The loaded model gets only the units, with no unit types, before the lines are read.
        for (int slot = 1; slot <= VEXO_SLOTS; ++slot)
            if (model.GetFrontUnit(slot))
                loaded.AddFrontUnit(slot);
        LoadAll(loaded, saved);
        // ASSERT stops at the first seed whose text differs, and reports it.
        ASSERT_EQ(Saved(loaded), saved) << "seed " << seed;
        ExpectConsistent(loaded);
    }
}

TEST(VexoManager, WorksWithoutStation)
{
    CVexoManager model;
    BuildFullModel(model);
    // Without a station SendFind does nothing and the find value reads 0.
    model.SendFind(1);
    EXPECT_EQ(model.GetFindValue(), 0);
    EXPECT_EQ(model.GetStationHostinfo(), nullptr);
    EXPECT_FALSE(model.PrintLabels());
    // Deleting the group at row 6 also empties row 7, which it spanned.
    model.DeleteControl(model.GetControl(1, 6, 0));
    EXPECT_EQ(model.GetControl(1, 7, 0), nullptr);
    ExpectConsistent(model);
}

} // namespace
