// The two plug-in modules load from the built program folder and answer their entry.
#include "TestSupport.h"
#include "basalt.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Each parameter pairs a subfolder of the built program folder with the title of the module
// expected to load from it, and the title also names the test instance.
class PluginEntries : public ::testing::TestWithParam<std::pair<const char*, const char*>> {
protected:
    void SetUp() override
    {
        // The program folder is shared by the whole process, so SetUp saves it and TearDown puts
        // it back after unloading every module, leaving later tests on their own folder.
        m_previous = a_GetProgramFolder();
        a_SetProgramFolder(KELONET_BIN_DIR);
    }
    void TearDown() override
    {
        a_UnloadLibrarys();
        a_SetProgramFolder(m_previous);
    }
    std::string m_previous;
};

TEST_P(PluginEntries, AnswersVersionTextAndNothingElse)
{
    auto [folder, title] = GetParam();
    ASSERT_GE(a_LoadLibrarys(folder), 1);
    CModule* module = a_GetModuleByName(title);
    ASSERT_NE(module, nullptr);
    FNCALLBACK callback = a_GetModuleCallback(module);
    ASSERT_NE(callback, nullptr);

    // Message 13 answers with a pointer to its text, cast into the callback's result.
    auto text = reinterpret_cast<const char*>(callback(13, nullptr, 0));
    ASSERT_NE(text, nullptr);
    // Build date, two blanks, build time, a tab, "Revision: " and the revision number.
    EXPECT_TRUE(std::regex_match(text, std::regex(R"([A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}  [0-9]{2}:[0-9]{2}:[0-9]{2}\tRevision: [0-9]+)")))
        << text;
    // A second call must return the same pointer, not a newly built buffer.
    EXPECT_EQ(callback(13, nullptr, 0), reinterpret_cast<LRESULT>(text)) << "the same static text every time";

    // The neighbours of 13 and a far-off value must all answer 0.
    for (UINT message : {0u, 1u, 9u, 10u, 11u, 12u, 14u, 15u, 16u, 999u})
        EXPECT_EQ(callback(message, nullptr, 0), 0) << "message " << message;
}

INSTANTIATE_TEST_SUITE_P(Modules, PluginEntries,
                         ::testing::Values(std::make_pair("Controls", "KeloSupportLib"),
                                           std::make_pair("Devices", "Vexo")),
                         [](const auto& info) { return std::string(info.param.second); });

}  // namespace
