// Wall stations set through the console by a user and the administrator: only the rows the
// rules give a session run, whatever keyword the line names. The station's connection sits in
// row 0, which its find reports as none.
#include "ConsoleSetWalk.h"
#include "VexoDeviceLink.h"
#include "VexoKeywords.h"
#include "WallStationPage.h"

#include <cstdio>
#include <vector>

namespace {

using namespace consolewalk;

class WallStationConsole : public WallStationPage {
protected:
    void SetUp() override
    {
        WallStationPage::SetUp();
        AddDevice("Z1");
        AddDevice("Z2");
        ASSERT_EQ(Line("mfccontrol=Vexo Vexo \"Vexo_1\" 0,0,10x10"), 1);
        Line("Vexo_1*address=1");
        AddStation("Vexo_2", 2, "Z2");
        for (const char* station : {"Vexo_1", "Vexo_2"})
            Object(station)->m_dwLayers = USER.layers;
    }

    // What the station writes to a project, its layers and the registrations the devices saw.
    std::string Shown(const char* station)
    {
        FILE* file = tmpfile();
        a_SendSave(Window(station), file, 0);
        a_SendSave(Window(station), file, 1);
        std::string text(size_t(ftell(file)), '\0');
        rewind(file);
        text.resize(fread(text.data(), 1, text.size(), file));
        fclose(file);
        return text + "layers " + std::to_string(Object(station)->m_dwLayers) + " registered " +
               std::to_string(probe->Count(WM_APP_VEXO_REGISTER));
    }

    std::string Run(const ConsoleUser& user, const std::string& line)
    {
        TelnetSessionState state;
        state.user = user;
        return TelnetCommand(&root, line, state, &project);
    }

    ThreeLayers project;
};

// A keyword the station has no row for must not reach row 0: not joining a station to a device,
// nor cutting one off its own, in any session.
TEST_F(WallStationConsole, KeywordWithoutARowLeavesTheConnection)
{
    for (const ConsoleUser& user : {USER, ADMINISTRATOR}) {
        for (const char* line : {"Vexo_1*zzz=Z1", "Vexo_2*zzz=Vexo_1", "Vexo_1*connection=Z1"}) {
            const std::string station = std::string(line).substr(0, 6);
            const std::string before = Shown(station.c_str());
            Run(user, line);
            EXPECT_EQ(Shown(station.c_str()), before) << user.name << ": " << line;
        }
    }
}

// A request that names another keyword, or none, runs nothing at row 0.
TEST_F(WallStationConsole, RowZeroRunsOnlyUnderItsOwnKeyword)
{
    const struct {
        const char* keyword;
        bool runs;
    } cases[] = {{nullptr, false}, {"zzz", false}, {"Connection", false}, {"connection", true}};
    for (const auto& c : cases) {
        Line("Vexo_1*connection=");
        char value[REQUEST_TEXT_SIZE] = "Z1";
        REQUESTITEM set{REQ_SET, VEXO_ROW_CONNECTION, TYPE_TEXT, 0, value, c.keyword};
        a_SendObjectRequest(Object("Vexo_1"), &set);
        EXPECT_EQ(Shown("Vexo_1").find("Vexo_1*connection=Z1") != std::string::npos, c.runs)
            << (c.keyword ? c.keyword : "no keyword");
    }
}

// Every row of the station's table, its capitals and keywords it lacks, through every line form:
// a user changes nothing that the rules keep. The administrator's change of a kept row shows that
// the walk sees one.
TEST_F(WallStationConsole, UserChangesOnlyTheRowsTheRulesGiveHim)
{
    auto table = LoadedModuleEntry<const VEXOKEYWORDENTRY* (*)()>("Vexo", "VexoKeywordsOfModule");
    ASSERT_NE(table, nullptr);
    std::vector<std::string> rows;
    for (const VEXOKEYWORDENTRY* row = table(); row->keyword; ++row)
        rows.push_back(row->keyword);
    ASSERT_EQ(rows.size(), size_t(VEXO_KEYWORD_COUNT));
    for (const char* station : {"Vexo_1", "Vexo_2"}) {
        const auto shown = [&] { return Shown(station); };
        const auto changes = Changes(&root, project, USER, station, rows, {"Z1", "Vexo_1", "3"}, shown);
        EXPECT_EQ(Forbidden(changes, rows, false), std::vector<std::string>{}) << station;
        EXPECT_NE(changes, std::vector<std::string>{}) << station << ": the user reaches it";
        EXPECT_NE(Changes(&root, project, ADMINISTRATOR, station, {"layer"}, {"2"}, shown), std::vector<std::string>{})
            << station;
    }
}

}  // namespace
