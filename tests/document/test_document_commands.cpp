// The document's commands without a frame: the function keys, Reload with its questions, and the
// folder in which the save dialog starts.
#include "DocumentTestFixture.h"

#include <filesystem>

namespace {

using doctest::Control;
namespace fs = std::filesystem;

class DocumentCommands : public doctest::DocumentTest {
protected:
    // A saved project in "Projects" with the object "Obj1" of value "saved".
    std::string SavedProject()
    {
        m_folder.write("Default.pn", Control("Obj1") + "\r\n");
        Doc().OnNewDocument();
        Load("Obj1*value=saved");
        const std::string path = m_folder.file("Projects/p.pn");
        EXPECT_TRUE(Doc().SaveAs(path.c_str()));
        return path;
    }
    std::string Value() { return Object("Obj1") ? Object("Obj1")->m_value : "<none>"; }

    FileDialogScript m_dialogs;
};

TEST_F(DocumentCommands, FunctionKeysRunTheirTextOnlyWhenThereIsOne)
{
    m_folder.write("Default.pn", Control("Obj1") + "\r\n");
    Doc().OnNewDocument();
    Load("F1=Obj1*value=one");
    Load("F4=Obj1*value=four");
    constexpr UINT F3 = VK_F1 + 2, F4 = VK_F1 + 3, F5 = VK_F1 + 4;

    EXPECT_FALSE(Doc().RunFunctionKey(F3));
    EXPECT_FALSE(Doc().RunFunctionKey(F5));
    EXPECT_FALSE(Doc().RunFunctionKey('A'));
    EXPECT_EQ(Value(), "");
    EXPECT_TRUE(Doc().RunFunctionKey(F4));
    EXPECT_EQ(Value(), "four");
    EXPECT_TRUE(Doc().RunFunctionKey(VK_F1));
    EXPECT_EQ(Value(), "one");
}

TEST_F(DocumentCommands, ReloadNeedsAPath)
{
    Doc().OnNewDocument();
    EXPECT_FALSE(Doc().CanReload());
    EXPECT_FALSE(Doc().OnFileReload());
    EXPECT_TRUE(m_boxes.texts.empty());
}

// Cancel at the save prompt keeps the changes; Yes saves them first, No drops them.
TEST_F(DocumentCommands, ReloadAsksToSaveAndCancelStopsIt)
{
    const std::string path = SavedProject();
    ASSERT_TRUE(Doc().CanReload());
    struct Case {
        int answer;
        bool reloaded;
        const char* value;
    };
    for (const Case& c : {Case{IDCANCEL, false, "changed"}, Case{IDNO, true, "saved"}, Case{IDYES, true, "changed"}}) {
        Load("Obj1*value=changed");
        Doc().SetModifiedFlag(TRUE);
        m_boxes.texts.clear();
        m_boxes.answers = {c.answer};
        EXPECT_EQ(Doc().OnFileReload(), c.reloaded) << c.answer;
        EXPECT_TRUE(m_boxes.Shown("Save changes to p?")) << c.answer;
        EXPECT_EQ(Value(), c.value) << c.answer;
        EXPECT_EQ(Doc().IsModified(), !c.reloaded) << c.answer;
        EXPECT_EQ(Doc().GetPathName(), path);
    }
}

TEST_F(DocumentCommands, ReloadWhileOnlineAsksFirst)
{
    SavedProject();
    Load("online=1");
    ASSERT_TRUE(Doc().IsOnline());
    Load("Obj1*value=changed");
    m_boxes.answers = {IDNO};
    EXPECT_FALSE(Doc().OnFileReload());
    EXPECT_TRUE(m_boxes.Shown("Your System is still ONLINE!"));
    EXPECT_EQ(Value(), "changed");

    m_boxes.answers = {IDYES};
    EXPECT_TRUE(Doc().OnFileReload());
    EXPECT_EQ(Value(), "saved");
}

// A project that lives in "Temp" is never saved there: Save asks for a file, starting in
// "Projects", as Save As does; elsewhere Save writes its file and Save As starts beside it.
TEST_F(DocumentCommands, SaveDialogsStartInProjectsForAProjectFromTemp)
{
    const std::string projects = a_MapPath("Projects");
    Doc().OnNewDocument();
    Doc().SetPathName(m_folder.file("Temp/main.pn"));

    EXPECT_FALSE(Doc().OnFileSave());  // the dialog is cancelled
    ASSERT_EQ(m_dialogs.requests.size(), 1u);
    EXPECT_TRUE(m_dialogs.requests[0].save);
    EXPECT_EQ(m_dialogs.requests[0].folder, projects);
    EXPECT_FALSE(Doc().OnFileSaveAs());
    ASSERT_EQ(m_dialogs.requests.size(), 2u);
    EXPECT_EQ(m_dialogs.requests[1].folder, projects);

    const std::string chosen = m_folder.file("Projects/chosen.pn");
    m_dialogs.answers = {chosen};
    EXPECT_TRUE(Doc().OnFileSave());
    EXPECT_TRUE(fs::exists(chosen));
    EXPECT_EQ(Doc().GetPathName(), chosen);

    // Now in a folder of its own: Save needs no dialog.
    fs::remove(chosen);
    EXPECT_TRUE(Doc().OnFileSave());
    EXPECT_EQ(m_dialogs.requests.size(), 3u);
    EXPECT_TRUE(fs::exists(chosen));
}

TEST_F(DocumentCommands, ANeverSavedProjectIsSavedThroughTheDialog)
{
    Doc().OnNewDocument();
    EXPECT_FALSE(Doc().OnFileSave());
    ASSERT_EQ(m_dialogs.requests.size(), 1u);
    EXPECT_EQ(m_dialogs.requests[0].folder, a_MapPath("Projects"));
    EXPECT_TRUE(Doc().GetPathName().empty());
}

TEST_F(DocumentCommands, OpenStartsInProjectsAndWhileOnlineAsksFirst)
{
    Doc().OnNewDocument();
    m_dialogs.answers = {"/some/file.pn"};
    EXPECT_EQ(Doc().AskOpenFileName(), "/some/file.pn");
    ASSERT_EQ(m_dialogs.requests.size(), 1u);
    EXPECT_FALSE(m_dialogs.requests[0].save);
    EXPECT_EQ(m_dialogs.requests[0].folder, a_MapPath("Projects"));

    Load("online=1");
    m_boxes.answers = {IDNO};
    EXPECT_EQ(Doc().AskOpenFileName(), "");
    EXPECT_EQ(m_dialogs.requests.size(), 1u);
}

}  // namespace
