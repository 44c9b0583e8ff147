// Every keyword of the root given an empty, a huge and a malformed value: a result of 0 or 1,
// no crash, no program started but through the fake launcher, and nothing of the project
// changed except by the rows that take any text.
#include "CFakeCommandRunner.h"
#include "DocumentKeywords.h"
#include "DocumentTestFixture.h"

#include <cstdio>
#include <set>

namespace {

using doctest::Control;
using doctest::DocumentTest;

// Rows whose set takes any text (or maps it onto a value), so a bad value may change them.
const std::set<std::string> kAcceptsAnyText = {"F1", "F2", "F3", "F4", "bandwidth", "goingonline", "projectfile"};
// `password` makes a user of any name; only a line without a name is refused.
bool MayChangeProject(const std::string& keyword, const std::string& value)
{
    return keyword == "password" && !value.empty();
}

class KeywordInput : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        Doc().SetCommandRunner(m_runner);
        Load("password=Administrator,,1-32");
        Load("layer=1,Stage,,0x00ff00,,");
        Load(Control("Fader1"));
    }

    std::string RootSettings()
    {
        FILE* file = tmpfile();
        Doc().OnSave(0, reinterpret_cast<long>(file));
        std::string text(size_t(ftell(file)), '\0');
        rewind(file);
        text.resize(fread(text.data(), 1, text.size(), file));
        fclose(file);
        return text;
    }

    // What a bad line must not change: the objects, users, layers, menu entries and settings.
    std::string Project()
    {
        std::string state;
        for (auto* entry = Doc().GetHostinfoTable()->GetFirst(); entry; entry = entry->next)
            state += std::string("object ") + entry->value->GetName() + "\n";
        for (const auto& [name, user] : Doc().GetUserTable().Users())
            state += "user " + name + "," + user->password + "," + std::to_string(user->layers) + "\n";
        for (const auto& layer : Doc().GetLayerList().Layers())
            state += "layer " + CLayerList::FormatLine(*layer) + "\n";
        for (const auto& [id, line] : Doc().MenuCommands())
            state += "menu " + std::to_string(id) + " " + line + "\n";
        return state;
    }

    std::shared_ptr<CFakeCommandRunner> m_runner = std::make_shared<CFakeCommandRunner>();
};

TEST_F(KeywordInput, EveryKeywordSurvivesEmptyHugeAndMalformedValues)
{
    const std::string values[] = {"", std::string(5000, 'x'), "no such\\folder\\\"*=,;\x01 -1,,x\"y*"};
    for (int row = 1; row < DOCUMENT_KEYWORD_ROWS; ++row) {
        const std::string keyword = g_documentKeywords[row].keyword;
        for (const std::string& value : values) {
            SCOPED_TRACE(keyword + "=" + value.substr(0, 40));
            const std::string project = Project();
            const std::string settings = RootSettings();
            const std::string line = keyword + "=" + value;
            const long result = Doc().OnLoad(0, reinterpret_cast<long>(line.c_str()));
            RunQueued();
            EXPECT_TRUE(result == 0 || result == 1) << result;
            if (!MayChangeProject(keyword, value)) {
                EXPECT_TRUE(Project() == project) << Project().substr(0, 400);
            }
            if (!kAcceptsAnyText.count(keyword)) {
                EXPECT_TRUE(RootSettings() == settings) << RootSettings().substr(0, 400);
            }
        }
    }
    // No bad value is an update word: only the media player was started, through the launcher.
    ASSERT_FALSE(m_runner->Commands().empty());
    for (const auto& argv : m_runner->Commands())
        EXPECT_TRUE(argv.front() == "vlc" || argv.front() == "cvlc") << argv.front();
}

}  // namespace
