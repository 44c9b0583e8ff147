// The document's lifecycle: construction (private log file, catalogues rebuilt), a new project,
// the Temp folder that is emptied only when it is the program's own, continuing from the Temp
// folder of the previous run, the project file named in the main file, the version check, the
// online state at an open, the save prompt, and the root window the layer above makes.
#include "ArchiveTestTools.h"
#include "CRootWindow.h"
#include "DocumentTestFixture.h"

#include <unistd.h>

#include <filesystem>

using namespace archivetest;
using namespace doctest;

namespace {

using Lifecycle = DocumentTest;

TEST_F(Lifecycle, ConstructionMakesAPrivateLogFileAndEmptiesTheCatalogues)
{
    m_folder.write("Dialogs/Add Controls.pn", "stale entry\r\n");
    m_folder.write("Dialogs/Add Devices & Interfaces.pn", "stale entry\r\n");
    CPNDoc& doc = Doc();
    ASSERT_NE(doc.m_hLogFile, nullptr);
    // Written through its handle, it has no name anybody could open or replace.
    const int fd = fileno(static_cast<FILE*>(doc.m_hLogFile));
    char target[4096] = {};
    ASSERT_GT(readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1), 0);
    EXPECT_NE(std::string(target).find("(deleted)"), std::string::npos) << target;
    // No module is loaded, so both catalogues are gone.
    EXPECT_FALSE(fs::exists(m_folder.file("Dialogs/Add Controls.pn")));
    EXPECT_FALSE(fs::exists(m_folder.file("Dialogs/Add Devices & Interfaces.pn")));
    EXPECT_NE(doc.m_hWnd, nullptr);
}

// The document makes no widget: its own window comes from the factory the layer above sets, and
// the document's protocol answers in it. Without a factory it has none until a view takes that place.
TEST_F(Lifecycle, TheRootWindowComesFromTheFactoryOfTheLayerAbove)
{
    struct RestoreFactory {
        ~RestoreFactory() { CPNDoc::SetRootWindowFactory(&CRootWindow::Create); }
    } restore;
    HOSTINFO* given = nullptr;
    CPNDoc::SetRootWindowFactory([&given](HOSTINFO* root, WINDOWPROC proc) {
        given = root;
        return CRootWindow::Create(root, std::move(proc));
    });
    {
        CPNDoc doc;
        EXPECT_EQ(given, &doc);
        EXPECT_EQ(SendMessage(doc.m_hWnd, WM_APP_GETHOSTINFO, 0, 0), reinterpret_cast<LRESULT>(static_cast<HOSTINFO*>(&doc)));
        EXPECT_EQ(a_GetDisplayName(doc.m_hWnd), "doc");
    }
    CPNDoc::SetRootWindowFactory({});
    CPNDoc doc;
    EXPECT_EQ(doc.m_hWnd, nullptr);
    EXPECT_EQ(doc.GetRootWindow(), nullptr);
}

TEST_F(Lifecycle, ANewProjectHasTheAdministratorOneLayerAndTheDefaultObjects)
{
    m_folder.write("Default.pn", Control("Welcome") + "\r\nWelcome*value=hi\r\nF3=default\r\n");
    m_folder.write("Temp/leftover.txt", "from before");
    ASSERT_TRUE(Doc().OnNewDocument());

    const CUserTable& users = Doc().GetUserTable();
    ASSERT_EQ(users.Size(), 1u);
    const USERENTRY* administrator = users.GetCurrentUser();
    ASSERT_NE(administrator, nullptr);
    EXPECT_EQ(users.GetCurrentUserName(), "Administrator");
    EXPECT_EQ(administrator->password, "");
    EXPECT_EQ(administrator->layers, USERENTRY::ALL_LAYERS);
    EXPECT_TRUE(Doc().IsAdministrator());
    EXPECT_FALSE(users.IsLoginRequired());

    ASSERT_EQ(Doc().GetLayerList().Size(), 1u);
    EXPECT_EQ(Doc().GetLayerList().GetActiveLayer()->name, "Layer 1");
    EXPECT_EQ(Doc().GetActiveLayer(), 0);
    ASSERT_NE(Object("Welcome"), nullptr);
    EXPECT_EQ(Object("Welcome")->m_value, "hi");
    EXPECT_EQ(Doc().GetFunctionKeyText(2), "default");
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_FALSE(Object("Welcome")->m_bModified);
    EXPECT_TRUE(Doc().GetSchedulerContext().IsRunning());

    EXPECT_FALSE(fs::exists(m_folder.file("Temp/leftover.txt")));
    for (const char* sub : {"User Controls", "Bitmaps", "Controls", "TimeSchedule"})
        EXPECT_TRUE(fs::is_directory(m_folder.file(std::string("Temp/") + sub))) << sub;

    // A second new project starts from scratch again.
    Load("password=guest,,1");
    ASSERT_TRUE(Doc().OnNewDocument());
    EXPECT_EQ(Doc().GetUserTable().Size(), 1u);
    EXPECT_EQ(Doc().GetLayerList().Size(), 1u);
    EXPECT_NE(Object("Welcome"), nullptr);
}

TEST_F(Lifecycle, ATempFolderThatIsALinkIsNeverEmptied)
{
    const std::string elsewhere = m_folder.file("elsewhere");
    fs::create_directories(elsewhere);
    m_folder.write("elsewhere/precious.txt", "keep me");
    fs::remove_all(m_folder.file("Temp"));
    fs::create_directory_symlink(elsewhere, m_folder.file("Temp"));
    Doc().OnNewDocument();
    EXPECT_EQ(m_folder.read("elsewhere/precious.txt"), "keep me");
    EXPECT_TRUE(m_trace.contains("is not the program's own Temp folder"));
}

TEST_F(Lifecycle, WithCheckForMainPnTheTempFolderOfThePreviousRunIsOpenedOnce)
{
    CSettingsProfile::WriteString("Settings", "LastProject", "");
    CSettingsProfile::WriteInt("Settings", "CheckForMainPn", 1);
    m_folder.write("Temp/main.pn", "password=Administrator,,1\r\nF4=left over\r\n");
    const std::string archive = m_folder.file("Projects/any.pn");
    ASSERT_TRUE(Doc().OnOpenDocument(archive.c_str()));
    EXPECT_EQ(Doc().GetFunctionKeyText(3), "left over");
    // The next emptying is no longer skipped.
    Doc().OnNewDocument();
    EXPECT_FALSE(fs::exists(m_folder.file("Temp/main.pn")));
}

TEST_F(Lifecycle, TheProjectFileOfTheMainFileIsAdoptedOnlyWhenItsFolderExistsHere)
{
    fs::create_directories(m_folder.file("Projects/moved"));
    struct Case {
        std::string projectFile;
        bool adopted;
    };
    const std::vector<Case> cases = {
        {"C:\\Kelo\\Projects\\show.pn", false},
        {m_folder.file("nowhere/show.pn"), false},
        {m_folder.file("Projects/moved/show.pn"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.projectFile);
        const std::string opened = m_folder.file("Projects/text.pn");
        WriteFile(opened, "password=Administrator,,1\r\nprojectfile=" + c.projectFile + "\r\n");
        ASSERT_TRUE(Doc().OnOpenDocument(opened.c_str()));
        const std::string expected = c.adopted ? c.projectFile : opened;
        EXPECT_EQ(Doc().GetPathName(), expected);
        EXPECT_EQ(Doc().GetSavedPath(), expected);
        EXPECT_EQ(CSettingsProfile::ReadString("Settings", "LastProject"), expected);
    }
}

TEST_F(Lifecycle, OnlyADocumentOfANewerVersionWarns)
{
    struct Case {
        const char* line;
        bool warns;
    };
    const Case cases[] = {
        {"version=V 99.0.0", true}, {"version=V 1.0.1", true}, {"version=V 1.0.0", false},
        {"version=V 0.9.9", false}, {"version=1.0", false},     {"version=", false},
    };
    for (const Case& c : cases) {
        m_boxes.texts.clear();
        Load(c.line);
        EXPECT_EQ(m_boxes.texts.size(), c.warns ? 1u : 0u) << c.line;
        if (c.warns) {
            EXPECT_NE(m_boxes.texts[0].find("with a newer Version of Kelo-Net (V "), std::string::npos);
        }
    }
}

TEST_F(Lifecycle, OpeningGoesOfflineAndANewProjectWhileOnlineAsksFirst)
{
    const std::string text = m_folder.file("Projects/text.pn");
    WriteFile(text, "password=Administrator,,1\r\n");
    Doc().OnNewDocument();
    Load("online=1");
    ASSERT_TRUE(Doc().IsOnline());
    ASSERT_TRUE(Doc().OnOpenDocument(text.c_str()));
    EXPECT_FALSE(Doc().IsOnline());

    Load("online=1");
    Load("F1=kept");
    m_boxes.answers = {IDNO};
    EXPECT_FALSE(Doc().OnNewDocument());
    EXPECT_TRUE(m_boxes.Shown("Your System is still ONLINE!"));
    EXPECT_EQ(Doc().GetFunctionKeyText(0), "kept");
    m_boxes.answers = {IDYES};
    EXPECT_TRUE(Doc().OnNewDocument());
    EXPECT_FALSE(Doc().IsOnline());
}

TEST_F(Lifecycle, TheSavePromptFollowsTheObjectsModifiedFlags)
{
    m_folder.write("Default.pn", Control("Obj1") + "\r\n");
    Doc().OnNewDocument();
    EXPECT_TRUE(Doc().SaveModified());
    EXPECT_TRUE(m_boxes.texts.empty());

    Object("Obj1")->m_bModified = 1;
    m_boxes.answers = {IDCANCEL};
    EXPECT_FALSE(Doc().SaveModified());
    EXPECT_TRUE(m_boxes.Shown("Save changes to Untitled?"));
    EXPECT_TRUE(Doc().IsModified());
    m_boxes.answers = {IDNO};
    EXPECT_TRUE(Doc().SaveModified());
}

// A destroy line deletes the interpreter; the document that created it must not delete it again
// when the project closes, and a new project makes a new one.
TEST_F(Lifecycle, AnInterpreterDestroyedByALineIsNotDeletedAgainAndComesBack)
{
    CSettingsProfile::WriteInt("Settings", "EnableInterpreter", 1);
    Doc().OnNewDocument();
    ASSERT_NE(a_FindHostinfo(&Doc(), "INTERPRETER_1"), nullptr);
    Load("INTERPRETER_1*destroy=1");
    EXPECT_EQ(a_FindHostinfo(&Doc(), "INTERPRETER_1"), nullptr);

    Doc().OnNewDocument();  // closes the project, then enables the interpreter again
    ASSERT_NE(a_FindHostinfo(&Doc(), "INTERPRETER_1"), nullptr);
    Load("INTERPRETER_1*destroy=1");
    Doc().OnCloseDocument();
    m_doc.reset();
}

TEST_F(Lifecycle, ClosingEmptiesTheProjectAndRemembersNoPath)
{
    m_folder.write("Default.pn", Control("Obj1") + "\r\n");
    Doc().OnNewDocument();
    const std::string saved = m_folder.file("Projects/closing.pn");
    ASSERT_TRUE(Doc().SaveAs(saved.c_str()));
    EXPECT_EQ(CSettingsProfile::ReadString("Settings", "LastProject"), saved);
    Doc().OnCloseDocument();
    EXPECT_EQ(Object("Obj1"), nullptr);
    EXPECT_TRUE(Doc().GetUserTable().Empty());
    EXPECT_EQ(Doc().GetLayerList().Size(), 0u);
    EXPECT_TRUE(Doc().GetPathName().empty());
    EXPECT_FALSE(Doc().GetSchedulerContext().IsRunning());
    EXPECT_TRUE(fs::exists(saved));
}

}  // namespace

namespace {

TEST_F(Lifecycle, TheNewProjectAfterAFailedOpenNeverOverrulesOneMadeMeanwhile)
{
    const std::string missing = m_folder.file("Projects/missing.pn");
    EXPECT_FALSE(Doc().OnOpenDocument(missing.c_str()));
    // The caller makes its own new project at once and works in it.
    ASSERT_TRUE(Doc().OnNewDocument());
    Load("F1=work in progress");
    RunQueued();
    EXPECT_EQ(Doc().GetFunctionKeyText(0), "work in progress");
    EXPECT_EQ(Doc().GetUserTable().Size(), 1u);
}

}  // namespace
