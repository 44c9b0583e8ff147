// The About box and its hidden module listing.
#include "CAboutDlg.h"
#include "TestSupport.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <regex>

// Loads one test module from a temporary program folder, then checks the version label, the text
// listing of the program and its modules, and that showing the listing twice reuses one widget.
TEST(AboutBox, ShowsVersionAndListsModulesThatAnswerTheirVersion)
{
    TempProgramFolder folder;
    folder.installTestModule("TestCtl", "Controls");
    ASSERT_EQ(a_LoadLibrarys("Controls"), 1);

    CAboutDlg about;
    auto* version = about.findChild<QLabel*>("1108");
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(version->text().startsWith("V ")) << version->text().toStdString();

    // The first line of the listing must be the program name, a tab, a build stamp of month
    // abbreviation, day, year and time, a tab and a revision number, ended by CR LF.
    const std::string listing = CAboutDlg::BuildModuleListing();
    // The program with its build, then the module with the text of its fnCallback(13).
    EXPECT_TRUE(std::regex_search(listing, std::regex("^[^\t]+\t[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} [0-9:]{8}\tRevision: [0-9]+\r\n")))
        << listing;
    EXPECT_NE(listing.find("TestCtl.so\tTestCtl"), std::string::npos) << listing;

    about.ShowModuleListing(QPoint(10, 10));
    QPlainTextEdit* shown = about.GetModuleListing();
    ASSERT_NE(shown, nullptr);
    about.ShowModuleListing(QPoint(50, 50));
    EXPECT_EQ(about.GetModuleListing(), shown) << "a second double click only shows it again";
    EXPECT_TRUE(shown->toPlainText().contains("TestCtl.so"));
    // Unloads the module so that later tests start with none loaded.
    a_UnloadLibrarys();
}
