// The control library's settings table and the README's list of them say the same.

#include "KeloSupportSettings.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The rows of the README's table whose header is "| Key | Type | Default | Meaning |".
std::vector<std::string> ReadmeSettingRows()
{
    std::istringstream readme(ReadFile(KELONET_SOURCE_DIR "/README.md"));
    std::vector<std::string> rows;
    bool inTable = false;
    for (std::string line; std::getline(readme, line);) {
        if (line == "| Key | Type | Default | Meaning |") {
            inTable = true;
        } else if (inTable && line.rfind("|---", 0) != 0) {
            if (line.rfind("|", 0) != 0)
                break;
            rows.push_back(line);
        }
    }
    return rows;
}

std::string ReadmeRow(const ProfileSetting& setting)
{
    const std::string type = setting.type == ProfileType::Number ? "number" : "text";
    const std::string fallback = *setting.fallback ? "`" + std::string(setting.fallback) + "`" : "(none)";
    return "| `" + std::string(setting.key) + "` | " + type + " | " + fallback + " | " + setting.meaning + " |";
}

}  // namespace

TEST(SupportSettings, ReadmeListsEveryKeyOfTheTableAsItIs)
{
    std::vector<std::string> expected;
    for (const ProfileSetting* setting : KeloSupportSettings::ALL)
        expected.push_back(ReadmeRow(*setting));
    EXPECT_EQ(ReadmeSettingRows(), expected);
}
