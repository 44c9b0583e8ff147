// The user-control library as a module: its classes come and go with it, and its entry answers
// nothing but the version text.
#include "TestSupport.h"
#include "basalt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;

std::set<fs::path> FilesBelow(const std::string& folder)
{
    std::set<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files.insert(entry.path());
    return files;
}

class SupportModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy_file(std::string(KELONET_BIN_DIR) + "/Controls/KeloSupportLib.so",
                      folder.file("Controls/KeloSupportLib.so"));
    }
    void TearDown() override { a_UnloadLibrarys(); }

    TempProgramFolder folder;
};

TEST_F(SupportModule, ClassesComeAndGoWithTheModule)
{
    // Twice from the same file: a module that stays mapped after unloading would not register again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(a_LoadLibrarys("Controls"), 1);
        CModule* module = a_GetModuleByName("KeloSupportLib");
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(a_GetClassModule("LOUDSPEAKER"), module);
        a_UnloadLibrarys();
        EXPECT_EQ(a_GetClassModule("LOUDSPEAKER"), nullptr);
    }
}

TEST_F(SupportModule, EntryWritesNoCatalogue)
{
    ASSERT_EQ(a_LoadLibrarys("Controls"), 1);
    FNCALLBACK callback = a_GetModuleCallback(a_GetModuleByName("KeloSupportLib"));
    ASSERT_NE(callback, nullptr);
    const std::set<fs::path> before = FilesBelow(folder.path());
    for (UINT message : {10u, 11u, 12u})
        EXPECT_EQ(callback(message, nullptr, 0), 0) << message;
    EXPECT_EQ(FilesBelow(folder.path()), before);
}

}  // namespace
