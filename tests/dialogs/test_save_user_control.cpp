// "Save User Control ...": what OK accepts and the category that is preselected next time.
#include "CSaveUserControlDlg.h"
#include "SaveUserControlChoice.h"
#include "TestSupport.h"
#include "WithoutBlocking.h"

#include "CMessageBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

// These are the ids of the category radio buttons; the dialog names its buttons after them, and
// the checked one is passed to Accept.
constexpr UINT OSTRA_B = 1136;
constexpr UINT MISCELLANEOUS = 1139;

class SaveUserControl : public ::testing::Test {
protected:
    // Recorded message texts are cleared first so that each call's messages are checked on their
    // own.
    bool Accept(const std::string& name, UINT checked = MISCELLANEOUS)
    {
        m_boxes.texts.clear();
        // Accept reports whether OK may close the dialog and writes the chosen category's folder
        // name into m_folderName.
        return saveusercontrol::Accept(name, checked, m_folderName);
    }

    TempProgramFolder m_folder;
    MessageBoxScript m_boxes;
    std::string m_folderName;
};

TEST_F(SaveUserControl, NameMustBeGivenAndStayInsideTheLibrary)
{
    EXPECT_FALSE(Accept(""));
    EXPECT_EQ(m_boxes.texts, std::vector<std::string>{"Please specify a filename!"});
    // A parent reference, a backslash separator, a drive colon and a wildcard are each refused
    // with exactly one message.
    for (const char* name : {"..\\x", "a\\b", "c:", "*"}) {
        EXPECT_FALSE(Accept(name)) << name;
        ASSERT_EQ(m_boxes.texts.size(), 1u) << name;
        EXPECT_NE(m_boxes.texts[0].find("can not name a User Control"), std::string::npos) << name;
    }
    EXPECT_TRUE(Accept("Desk"));
    EXPECT_TRUE(m_boxes.texts.empty());
    EXPECT_EQ(m_folderName, "Miscellaneous User Controls");
    // A checked id of 0 selects no category: the call is accepted, and the folder name is left
    // empty.
    EXPECT_TRUE(Accept("Desk", 0)) << "no category: nothing goes to the library";
    EXPECT_EQ(m_folderName, "");
}

TEST_F(SaveUserControl, ExistingFilesAreOverwrittenOnlyOnYes)
{
    // The library copy sits under the category's folder in "User Controls"; the project copy sits
    // in "Temp/User Controls".
    m_folder.write("User Controls/Ostra-B User Controls/Desk.pn", "library");
    m_folder.write("Temp/User Controls/Desk.pn", "project");
    const char* library = "Desk already exists in your Kelo Environment!\nDo want to overwrite it?";
    const char* project = "Desk already exists in your Project Environment!\nDo want to overwrite it?";
    // Answers are used in order. A No to the library question ends the check before the project is
    // asked about, so only one text is recorded.
    struct Case {
        std::deque<int> answers;
        bool accepted;
        std::vector<std::string> asked;
    } cases[] = {
        {{IDNO}, false, {library}},
        {{IDYES, IDNO}, false, {library, project}},
        {{IDYES, IDYES}, true, {library, project}},
    };
    for (const Case& c : cases) {
        m_boxes.answers = c.answers;
        EXPECT_EQ(Accept("Desk", OSTRA_B), c.accepted);
        EXPECT_EQ(m_boxes.texts, c.asked);
    }
    // In another category only the project's copy is in the way.
    m_boxes.answers = {IDYES};
    EXPECT_TRUE(Accept("Desk", MISCELLANEOUS));
    EXPECT_EQ(m_boxes.texts, std::vector<std::string>{project});
}

// A pipe without a writer where either copy goes is not a file to be asked about (it is never
// written over), and looking at it must not block OK.
TEST_F(SaveUserControl, APipeWhereACopyGoesIsNoFileInTheWay)
{
    for (const char* copy : {"User Controls/Miscellaneous User Controls/Desk.pn", "Temp/User Controls/Desk.pn"}) {
        std::filesystem::create_directories(std::filesystem::path(m_folder.file(copy)).parent_path());
        // mkfifo creates a named pipe with no writer at the path where each copy would go.
        ASSERT_EQ(mkfifo(m_folder.file(copy).c_str(), 0600), 0);
    }
    // With both copies being pipes, Accept must both return and ask nothing.
    EXPECT_TRUE_WITHOUT_BLOCKING(Accept("Desk") && m_boxes.texts.empty());
}

TEST_F(SaveUserControl, DialogKeepsOpenUntilAcceptedAndRemembersTheCategory)
{
    {
        CSaveUserControlDlg dialog;
        EXPECT_EQ(dialog.windowTitle(), "Save User Control ...");
        // "1" is the object name of the OK button; the edit and the radio button are likewise
        // found by their ids.
        auto* ok = dialog.findChild<QPushButton*>("1");
        auto* edit = dialog.findChild<QLineEdit*>("1077");
        auto* ostraB = dialog.findChild<QRadioButton*>(QString::number(OSTRA_B));
        ASSERT_TRUE(ok && edit && ostraB);
        dialog.show();
        ok->click();
        // An empty name keeps the dialog open and shows the filename message instead.
        EXPECT_TRUE(dialog.isVisible()) << "an empty name keeps the dialog open";
        EXPECT_TRUE(m_boxes.Shown("Please specify a filename!"));
        edit->setText("Desk");
        ostraB->setChecked(true);
        ok->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.GetName(), "Desk");
        // Checking the Ostra-B button gives that category's folder name.
        EXPECT_EQ(dialog.GetCategoryFolder(), "Ostra-B User Controls");
    }
    CSaveUserControlDlg next;
    auto* ostraB = next.findChild<QRadioButton*>(QString::number(OSTRA_B));
    ASSERT_NE(ostraB, nullptr);
    // The new dialog preselects the category accepted last time, and only that one.
    EXPECT_TRUE(ostraB->isChecked());
    EXPECT_FALSE(next.findChild<QRadioButton*>(QString::number(MISCELLANEOUS))->isChecked());
}

}  // namespace
