// The new-project template is never opened as a project, whatever form its name takes.
#include "CPNApp.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class DefaultProjectTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder.write("Default.pn", "grid=8\r\n");
        folder.write("Projects/Show.pn", "grid=8\r\n");
        fs::create_symlink(folder.file("Default.pn"), folder.file("Projects/link.pn"));
    }
    TempProgramFolder folder;
};

TEST_F(DefaultProjectTest, RecognisesTheTemplateInEveryForm)
{
    struct Case {
        std::string path;
        bool isDefault;
    };
    const Case cases[] = {
        {folder.file("Default.pn"), true},
        {folder.file("DEFAULT.PN"), true},            // any letter case
        {folder.file("Projects/../default.Pn"), true},  // dot-dot
        {folder.file("Projects/link.pn"), true},      // a link to it
        {folder.file("Projects/Show.pn"), false},
        {folder.file("Default.pn.bak"), false},
        {"Default.pn", false},                        // relative to the working folder, not the program folder
    };
    const fs::path cwd = fs::current_path();
    fs::current_path(fs::temp_directory_path());
    for (const Case& c : cases)
        EXPECT_EQ(CPNApp::IsDefaultProject(c.path), c.isDefault) << c.path;
    fs::current_path(cwd);
}

}  // namespace
