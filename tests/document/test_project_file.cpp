// Project files: an archive made with the zip command opens (a hostile entry stays out), lines
// change it, it is saved under a new path and reads back to the same state and the same main
// file; bzip2 and plain-text main files open; other files, truncated archives and files without
// users end in a new project; a save that cannot be written keeps the old archive and the
// modified state; a save leaves the project open to whoever could open it before.
#include "ArchiveTestTools.h"
#include "CProjectArchive.h"
#include "CUserArchive.h"
#include "DocumentTestFixture.h"
#include "FileAccess.h"
#include "NotPlainFile.h"
#include "ScopedMount.h"
#include "ScopedPermissionChecks.h"
#include "ScopedStopCheck.h"
#include "SwapWhenOpened.h"

#include <QCoreApplication>
#include <QImage>
#include <QPlainTextEdit>

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>

using namespace archivetest;
using namespace doctest;

namespace {

const char* const MAIN_TEXT =
    "version=V 1.0.0\r\n"
    "password=Administrator,install-secret,1\r\n"
    "layer=1,Hall,,0xffffff,,\r\n"
    "layer=2,Stage,Bitmaps\\logo.bmp,0xff,,\r\n"
    "F1=changelayer=2\r\n"
    "autologin=yes\r\n"
    "layeractive=2,Stage,Bitmaps\\logo.bmp,0x000000ff\r\n"
    "control=0x00000000 PAGEOBJ \"Obj1\" 0x50000000 10,20,30x40\r\n"
    "Obj1*value=5\r\n"
    "Obj1*layer=0,1\r\n"
    "control=0x00000000 PAGEOBJ \"Obj2\" 0x50000000 50,60,30x40\r\n"
    "Obj2*value=6\r\n"
    "Obj2*layer=1\r\n"
    "Obj1*connection=Obj2\r\n";

class ProjectFile : public DocumentTest {
protected:
    // A project archive as another installation makes it: main.pn, the user archive, a bitmap, and
    // an entry that tries to leave the folder.
    std::string MakeProject(const std::string& mainText = MAIN_TEXT)
    {
        const std::string source = m_folder.file("source");
        WriteFile(source + "/main.pn", mainText);
        WriteFile(source + "/password.pn", "password=Administrator,admin-pw,1,2\r\npassword=guest,,2\r\n");
        WriteFile(source + "/Bitmaps/logo.bmp", std::string("BM\0\0binary\xff", 12));
        int status = 0;
        Shell("cd " + Quote(source) + " && echo PASSWORDS | zip -q -z mainp.pn password.pn && rm password.pn", &status);
        EXPECT_EQ(status, 0);
        const std::string archive = m_folder.file("Projects/project.pn");
        fs::create_directories(m_folder.file("Projects"));
        Shell("cd " + Quote(source) + " && echo ARCHIV | zip -q -r -z " + Quote(archive) + " .", &status);
        EXPECT_EQ(status, 0);
        fs::remove_all(source);
        ZipTool("add " + Quote(archive) + " '..\\evil.txt' escaped");
        return archive;
    }

    // The program folder's files outside Temp and the settings file.
    std::set<std::string> FilesOutsideTemp() const
    {
        std::set<std::string> files;
        for (const std::string& file : FilesBelow(m_folder.path()))
            if (file.rfind("Temp/", 0) != 0 && file != "Kelo.ini")
                files.insert(file);
        return files;
    }

    // What a project holds that lines can change.
    struct State {
        std::vector<std::string> users;  // name,password,layers
        std::vector<std::string> layers;
        int activeLayer = -1;
        std::string f1, f2, autologin, obj1, obj2, connection;
        uint32_t obj1Layers = 0, obj2Layers = 0;
        bool operator==(const State&) const = default;
    };

    State Capture()
    {
        State state;
        for (const UserRecord& user : Doc().GetUserTable().Records())
            state.users.push_back(user.name + "," + user.password + "," + user.layers);
        for (const auto& layer : Doc().GetLayerList().Layers())
            state.layers.push_back(CLayerList::FormatLine(*layer));
        state.activeLayer = Doc().GetLayerList().GetActiveLayerNumber();
        state.f1 = Doc().GetFunctionKeyText(0);
        state.f2 = Doc().GetFunctionKeyText(1);
        state.autologin = Doc().GetAutologin() ? "yes" : "no";
        if (PageObject* obj1 = Object("Obj1")) {
            state.obj1 = obj1->m_value;
            state.connection = obj1->m_connection;
            state.obj1Layers = obj1->m_dwLayers;
        }
        if (PageObject* obj2 = Object("Obj2")) {
            state.obj2 = obj2->m_value;
            state.obj2Layers = obj2->m_dwLayers;
        }
        return state;
    }

    void ExpectNewProject()
    {
        RunQueued();
        const CUserTable& users = Doc().GetUserTable();
        EXPECT_EQ(users.Size(), 1u);
        EXPECT_TRUE(Doc().IsAdministrator());
        EXPECT_EQ(Doc().GetLayerList().Size(), 1u);
        EXPECT_EQ(Doc().GetLayerList().GetActiveLayerNumber(), 0);
        EXPECT_TRUE(Doc().GetPathName().empty());
        EXPECT_FALSE(Doc().IsModified());
    }
};

TEST_F(ProjectFile, AnArchiveOpensChangesAndReadsBackAfterSavingUnderANewPath)
{
    const std::string archive = MakeProject();
    const std::set<std::string> before = FilesOutsideTemp();
    ASSERT_TRUE(Doc().OnOpenDocument(archive.c_str()));

    // The hostile entry went nowhere; everything else is in Temp.
    EXPECT_EQ(FilesOutsideTemp(), before);
    EXPECT_FALSE(fs::exists(m_folder.file("evil.txt")));
    EXPECT_FALSE(fs::exists(fs::path(m_folder.path()).parent_path() / "evil.txt"));
    EXPECT_TRUE(fs::exists(m_folder.file("Temp/Bitmaps/logo.bmp")));

    const State opened = Capture();
    // The user archive's administrator replaces the main file's.
    EXPECT_EQ(opened.users, (std::vector<std::string>{"Administrator,admin-pw,1,2", "guest,,2"}));
    EXPECT_EQ(opened.activeLayer, 1);
    EXPECT_EQ(opened.f1, "changelayer=2");
    EXPECT_EQ(opened.obj1, "5");
    EXPECT_EQ(opened.connection, "Obj2");
    EXPECT_EQ(opened.obj1Layers, 3u);
    EXPECT_TRUE(Doc().GetUserTable().IsLoginRequired());
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_EQ(Doc().GetPathName(), archive);

    Load("Obj1*value=7");
    Load("F2=hello world");
    Load("password=newuser,pw2,1");
    Load("layer=3,Cellar,,0x123456,F1=down,F1=up");
    const State changed = Capture();
    const std::string saved = m_folder.file("Projects/saved.pn");
    ASSERT_TRUE(Doc().SaveAs(saved.c_str()));
    EXPECT_EQ(Doc().GetPathName(), saved);
    const std::string mainFile = Temp("main.pn");

    const std::string comment = Shell("unzip -z " + Quote(saved));
    EXPECT_NE(comment.find("ARCHIV"), std::string::npos) << comment;
    const std::string names = ZipTool("names " + Quote(saved));
    for (const char* entry : {"main.pn", "mainp.pn", "Bitmaps\\logo.bmp"})
        EXPECT_NE(names.find(entry), std::string::npos) << entry << " in " << names;
    EXPECT_EQ(names.find("evil"), std::string::npos);
    EXPECT_NE(Shell("unzip -l " + Quote(saved)).find("main.pn"), std::string::npos);
    // The main file begins with the version, the installation's administrator and the layers.
    EXPECT_EQ(mainFile.rfind("version=V 1.0.0\r\npassword=Administrator,install-secret,1\r\nlayer=1,Hall,", 0), 0u)
        << mainFile;
    EXPECT_NE(mainFile.find("projectfile=" + saved + "\r\n"), std::string::npos);
    // The connection comes after every object.
    EXPECT_GT(mainFile.find("Obj1*connection=Obj2"), mainFile.find("Obj2*layer=1"));

    // Read back from the saved archive alone.
    m_doc.reset();
    fs::remove(archive);
    ASSERT_TRUE(Doc().OnOpenDocument(saved.c_str()));
    EXPECT_EQ(Capture(), changed);
    EXPECT_EQ(Doc().GetUserTable().Find("newuser")->notAdministrator, 1);
    ASSERT_TRUE(Doc().DoFileSave());
    EXPECT_EQ(Temp("main.pn"), mainFile);
    EXPECT_TRUE(m_boxes.texts.empty()) << m_boxes.texts.front();
}

// A save replaces the project with a file that opens for whoever could open the old one; the
// password files in Temp stay their owner's alone, and so does a project saved under a new name.
TEST_F(ProjectFile, ASaveKeepsWhoMayOpenTheProjectAndThePasswordFilesOwnerOnly)
{
    const gid_t shared = GroupToShareWith();
    const std::string archive = MakeProject();
    ASSERT_TRUE(Doc().OnOpenDocument(archive.c_str()));
    const char* const passwordFiles[] = {"Temp/main.pn", "Temp/mainp.pn"};
    for (mode_t mode : {0644, 0640, 0600}) {
        SCOPED_TRACE(::testing::Message() << "mode 0" << std::oct << mode);
        ASSERT_TRUE(SetAccess(archive, {mode, shared}));
        for (const char* file : passwordFiles)
            ASSERT_TRUE(SetAccess(m_folder.file(file), {0644, shared}));
        ASSERT_TRUE(Doc().DoFileSave());
        EXPECT_EQ(AccessOf(archive), (FileAccess{mode, shared}));
        for (const char* file : passwordFiles)
            EXPECT_EQ(AccessOf(m_folder.file(file)).mode, 0600u) << file;
    }
    const std::string fresh = m_folder.file("Projects/fresh.pn");
    ASSERT_TRUE(Doc().SaveAs(fresh.c_str()));
    EXPECT_EQ(AccessOf(fresh), (FileAccess{0600, getegid()}));
    EXPECT_TRUE(m_boxes.texts.empty()) << m_boxes.texts.front();
}

// Opened where no module provides its classes, a project saves back byte for byte: every object
// of a missing class, with its lines, keeps its place in the main file.
TEST_F(ProjectFile, ObjectsOfClassesNotLoadedSurviveOpenAndSave)
{
    const std::string missingModule = "mfccontrol=NoModule, GONEMFC, \"Obj3\", 70,80,30x40\r\n"
                                      "Obj3.part*mode=2\r\n"
                                      "Obj3*layer=1\r\n";
    std::string text = MAIN_TEXT;
    text.insert(text.find("Obj1*connection"), missingModule);
    const std::string saved = m_folder.file("Projects/saved.pn");
    ASSERT_TRUE(Doc().OnOpenDocument(MakeProject(text).c_str()));
    ASSERT_TRUE(Doc().SaveAs(saved.c_str()));
    const std::string written = Temp("main.pn");
    EXPECT_NE(written.find(missingModule), std::string::npos) << written;

    a_UnregisterWindowClass("PAGEOBJ");  // the module of Obj1 and Obj2 is gone too
    m_doc.reset();
    ASSERT_TRUE(Doc().OnOpenDocument(saved.c_str()));
    ASSERT_NE(a_FindHostinfo(&Doc(), "Obj1"), nullptr);
    EXPECT_EQ(a_GetWindowClassName(a_FindHostinfo(&Doc(), "Obj1")->m_hWnd), "PAGEOBJ");
    ASSERT_TRUE(Doc().DoFileSave());
    EXPECT_EQ(Temp("main.pn"), written);
    EXPECT_TRUE(m_boxes.texts.empty()) << m_boxes.texts.front();
}

// Drawn objects are made again from their own lines: a project with a picture and a textbox
// saves back byte for byte.
TEST_F(ProjectFile, BitmapsAndTextboxesSurviveOpenAndSave)
{
    const std::string drawn = "bitmap=100,110,7x3,Logo\r\n"
                              "Logo*application=notes.txt\r\n"
                              "Logo*bitmap=Pictures\\logo.png\r\n"
                              "Logo*layer=0,1\r\n"
                              "textbox=16,16,560x44,Title\r\n"
                              "Title*application=\r\n"
                              "Title*bitmap=\r\n"
                              "Title*caption=Hall\\tStage\r\n"
                              "Title*font=DejaVu Sans,20,bold\r\n"
                              "Title*roundrect=yes\r\n"
                              "Title*size=560x44\r\n"
                              "Title*textbackgroundcolor=0x00806000\r\n"
                              "Title*textcolor=0x00ffffff\r\n"
                              "Title*layer=1\r\n";
    QImage picture(7, 3, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    fs::create_directories(m_folder.file("Pictures"));
    ASSERT_TRUE(picture.save(QString::fromStdString(m_folder.file("Pictures/logo.png"))));
    std::string text = MAIN_TEXT;
    text.insert(text.find("Obj1*connection"), drawn);
    const std::string saved = m_folder.file("Projects/saved.pn");
    ASSERT_TRUE(Doc().OnOpenDocument(MakeProject(text).c_str()));
    ASSERT_TRUE(Doc().SaveAs(saved.c_str()));
    const std::string written = Temp("main.pn");
    EXPECT_NE(written.find(drawn), std::string::npos) << written;

    m_doc.reset();
    ASSERT_TRUE(Doc().OnOpenDocument(saved.c_str()));
    ASSERT_TRUE(Doc().DoFileSave());
    EXPECT_EQ(Temp("main.pn"), written);
    EXPECT_TRUE(m_boxes.texts.empty());
}

TEST_F(ProjectFile, Bzip2AndPlainTextMainFilesOpen)
{
    const std::string text = "password=Administrator,,1\r\nF1=from text\r\n" + Control("Obj1") + "\r\nObj1*value=9\r\n";
    const std::string plain = m_folder.file("Projects/plain.pn");
    WriteFile(plain, text);
    WriteFile(m_folder.file("Projects/packed.pn"), text);
    int status = 0;
    Shell("bzip2 " + Quote(m_folder.file("Projects/packed.pn")), &status);
    ASSERT_EQ(status, 0);
    for (const std::string& file : {plain, m_folder.file("Projects/packed.pn.bz2")}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(Doc().OnOpenDocument(file.c_str()));
        EXPECT_EQ(Doc().GetFunctionKeyText(0), "from text");
        ASSERT_NE(Object("Obj1"), nullptr);
        EXPECT_EQ(Object("Obj1")->m_value, "9");
        EXPECT_EQ(Doc().GetUserTable().Size(), 1u);
        EXPECT_EQ(Doc().GetPathName(), file);
    }
    EXPECT_TRUE(m_boxes.texts.empty());
}

// A pipe without a writer, a terminal device and a folder are files that can not be opened: none
// is read (a pipe would block the program for ever).
TEST_F(ProjectFile, UnreadableFilesEndInANewProjectAndStayAsTheyWere)
{
    const std::string archive = MakeProject();
    const std::string archiveBytes = ReadFile(archive);
    ASSERT_EQ(mkfifo(m_folder.file("Projects/pipe.pn").c_str(), 0600), 0);
    fs::create_directory(m_folder.file("Projects/folder.pn"));
    struct Case {
        const char* name;
        std::optional<std::string> content;  // written first when given
        const char* message;
    };
    const std::vector<Case> cases = {
        {"binary.pn", std::string("\x01\x02\0\0password=Administrator,,1\r\n", 31), "Can't open \""},
        {"truncated.pn", archiveBytes.substr(0, archiveBytes.size() / 2), "Can't open \""},
        {"damaged.pn", std::string("BZh91AY&SY") + std::string(40, '\x55'), "Can't open \""},
        {"nousers.pn", "F1=no users here\r\n", "No User defined!\nContinuing with NEW project"},
        {"missing.pn", std::nullopt, "Can't open \""},
        {"pipe.pn", std::nullopt, "Can't open \""},
        {"folder.pn", std::nullopt, "Can't open \""},
        {"/dev/ptmx", std::nullopt, "Can't open \""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.name[0] == '/' ? c.name : m_folder.file(std::string("Projects/") + c.name);
        if (c.content)
            WriteFile(path, *c.content);
        ASSERT_TRUE(Doc().OnOpenDocument(archive.c_str()));
        m_boxes.texts.clear();

        EXPECT_FALSE(Doc().OnOpenDocument(path.c_str()));
        ASSERT_EQ(m_boxes.texts.size(), 1u);
        EXPECT_EQ(m_boxes.texts[0].rfind(c.message, 0), 0u) << m_boxes.texts[0];
        if (std::string(c.message) == "Can't open \"") {
            EXPECT_EQ(m_boxes.texts[0], "Can't open \"" + path + "\"");
        }
        // Nothing of the failed file ran, and idle ticks run again.
        EXPECT_FALSE(Doc().IsLoading());
        EXPECT_EQ(Object("Obj1"), nullptr);
        ExpectNewProject();
        EXPECT_EQ(Doc().GetFunctionKeyText(0), "");
        if (c.content) {
            EXPECT_EQ(ReadFile(path), *c.content);
        }
    }
    EXPECT_EQ(ReadFile(archive), archiveBytes);
}

// The program's stop reaches an archive that is still being unpacked: the open ends as one that
// failed, whatever entries are left.
TEST_F(ProjectFile, AStopWhileTheArchiveIsUnpackedEndsTheOpenAsAFailedOne)
{
    const std::string archive = MakeProject();
    ASSERT_TRUE(Doc().OnOpenDocument(archive.c_str()));
    m_boxes.texts.clear();
    {
        const ScopedStopCheck stop(2);  // a stop signal while the first entry is unpacked
        EXPECT_FALSE(Doc().OnOpenDocument(archive.c_str()));
    }
    ASSERT_EQ(m_boxes.texts.size(), 1u);
    EXPECT_EQ(m_boxes.texts[0], "Can't open \"" + archive + "\"");
    EXPECT_FALSE(Doc().IsLoading());
    EXPECT_EQ(Object("Obj1"), nullptr);
    ExpectNewProject();
}

TEST_F(ProjectFile, ASaveThatCannotBeWrittenKeepsTheOldArchiveAndTheModifiedState)
{
    const std::string archive = MakeProject();
    ASSERT_TRUE(Doc().OnOpenDocument(archive.c_str()));
    const std::string good = m_folder.file("Projects/good.pn");
    ASSERT_TRUE(Doc().SaveAs(good.c_str()));
    const std::string goodBytes = ReadFile(good);
    const std::string goodMain = Temp("main.pn");

    Load("Obj1*value=8");
    Doc().SetModifiedFlag(TRUE);
    WriteFile(m_folder.file("Projects/blocker"), "a file, not a folder");
    const std::string unwritable = m_folder.file("Projects/blocker/sub/new.pn");
    EXPECT_FALSE(Doc().SaveAs(unwritable.c_str()));
    EXPECT_TRUE(m_boxes.Shown("Saving Document failed!"));
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(Doc().GetPathName(), good);
    EXPECT_EQ(ReadFile(good), goodBytes);
    EXPECT_EQ(FilesBelow(m_folder.file("Projects")), (std::set<std::string>{"blocker", "good.pn", "project.pn"}));
    // The prompt at the end offers the unsaved change again; saving it goes to the good path.
    m_boxes.answers = {IDYES};
    EXPECT_TRUE(Doc().SaveModified());
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_NE(ReadFile(good), goodBytes);
    EXPECT_NE(Temp("main.pn"), goodMain);
}

// A stop signal's recovery copy: the unsaved changes beside the project, which stays as it was and
// stays the document's file; opened later, the copy saves back to the project it was made from.
TEST_F(ProjectFile, TheRecoveryCopyKeepsUnsavedChangesBesideTheUntouchedProject)
{
    const std::string archive = m_folder.file("Shows/project.pn");
    fs::create_directories(m_folder.file("Shows"));
    fs::rename(MakeProject(), archive);
    ASSERT_TRUE(Doc().OnOpenDocument(archive.c_str()));
    const std::string archiveBytes = ReadFile(archive);
    const std::string lastProject = CSettingsProfile::ReadString("Settings", "LastProject");
    EXPECT_EQ(Doc().SaveRecoveryCopy(), "") << "nothing unsaved, no copy";

    Object("Obj1")->m_value = "7";
    Object("Obj1")->m_bModified = 1;
    std::string copy;
    {
        const ScopedStopCheck stopping(0);  // the copy is written because the program is stopped
        copy = Doc().SaveRecoveryCopy();
    }
    EXPECT_EQ(copy, m_folder.file("Shows/project.recovery.pn"));
    EXPECT_EQ(ReadFile(archive), archiveBytes);
    EXPECT_EQ(Doc().GetPathName(), archive);
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(CSettingsProfile::ReadString("Settings", "LastProject"), lastProject);
    EXPECT_EQ(CSettingsProfile::ReadString("Settings", CPNDoc::RECOVERY_COPY), copy);
    EXPECT_TRUE(m_trace.contains("recovery copy " + copy));
    EXPECT_TRUE(m_boxes.texts.empty()) << m_boxes.texts.front();

    m_doc.reset();
    ASSERT_TRUE(Doc().OnOpenDocument(copy.c_str()));
    EXPECT_EQ(Capture().obj1, "7");
    EXPECT_EQ(Doc().GetPathName(), archive);
}

// The recovery copy is the last chance for the changes: a file of Temp that can not be packed
// (over the limit, unreadable, gone when its turn came) or a folder that can not be listed is left
// out of it and named in the log pane, and the copy is written. A save still fails on such a file.
TEST_F(ProjectFile, TheRecoveryCopyLeavesOutWhatCanNotBePackedAndNamesIt)
{
    const std::string archive = MakeProject();
    ASSERT_TRUE(Doc().OnOpenDocument(archive.c_str()));
    const std::string temp = m_folder.file("Temp/");
    WriteFile(temp + "big.bin", "");
    fs::resize_file(temp + "big.bin", ARCHIVE_EXTRACT_LIMIT + 1);
    WriteFile(temp + "gone.bin", "removed when its turn comes");
    const SwapWhenOpened vanishing("gone.bin", [&](const std::string&) { fs::remove(temp + "gone.bin"); });
    // The process's memory at address 0: a plain file whose reading fails once its entry began.
    WriteFile(temp + "unreadable.bin", "");
    const ScopedMount unreadable("/proc/self/mem", temp + "unreadable.bin", nullptr, MS_BIND);
    // A folder that can not be listed: left out as a whole, named like a file.
    WriteFile(temp + "Locked/inside.bin", "behind a folder nobody may list");
    ASSERT_EQ(chmod((temp + "Locked").c_str(), 0), 0);
    std::vector<std::string> leftOut = {"big.bin", "gone.bin", "Locked"};
    if (unreadable.Mounted())
        leftOut.push_back("unreadable.bin");
    QPlainTextEdit logPane;
    Doc().m_hTraceWnd = &logPane;

    Object("Obj1")->m_value = "7";
    Object("Obj1")->m_bModified = 1;
    std::string copy;
    {
        const ScopedPermissionChecks asAnyUser;
        copy = Doc().SaveRecoveryCopy();
    }
    ASSERT_EQ(chmod((temp + "Locked").c_str(), 0700), 0);
    ASSERT_EQ(copy, m_folder.file("Projects/project.recovery.pn"));
    EXPECT_EQ(EntryNames(copy), (std::set<std::string>{"main.pn", "mainp.pn", "Bitmaps\\logo.bmp"}));
    QCoreApplication::processEvents();  // the pane shows its lines at the next turn
    const std::string logged = logPane.toPlainText().toStdString();
    for (const std::string& name : leftOut)
        EXPECT_NE(logged.find(temp + name + " is not in the recovery copy"), std::string::npos) << logged;
    m_doc.reset();
    ASSERT_TRUE(Doc().OnOpenDocument(copy.c_str()));
    EXPECT_EQ(Capture().obj1, "7");

    EXPECT_FALSE(Doc().OnSaveDocument(archive.c_str()));
    EXPECT_TRUE(m_boxes.Shown("Saving Document failed!"));
}

// A save is held to what an open accepts before it replaces anything: Temp's files together over
// the bound fail it with a message that names the bound and the largest files, and the project
// stays as it was. The recovery copy of the same state leaves out the largest file and opens.
// Sparse files: only their sizes are looked at.
TEST_F(ProjectFile, ASaveOverTheBoundOfTheOpenFailsAndTheRecoveryCopyFits)
{
    const std::string archive = MakeProject();
    ASSERT_TRUE(Doc().OnOpenDocument(archive.c_str()));
    const std::string temp = m_folder.file("Temp/");
    for (const auto& [name, size] : {std::pair{"User Controls/a.pn", ARCHIVE_EXTRACT_LIMIT - 1000},
                                     std::pair{"User Controls/b.pn", uint64_t(100000)}}) {
        WriteFile(temp + name, "");
        fs::resize_file(temp + name, size);
    }
    const std::string before = ReadFile(archive);
    Object("Obj1")->m_value = "7";
    Object("Obj1")->m_bModified = 1;

    EXPECT_FALSE(Doc().OnSaveDocument(archive.c_str()));
    EXPECT_TRUE(ReadFile(archive) == before);
    ASSERT_EQ(m_boxes.texts.size(), 1u);
    for (const std::string& part : {std::string("more than the 1073741824 bytes an open accepts"), temp + "User Controls/a.pn",
                                    temp + "User Controls/b.pn"})
        EXPECT_NE(m_boxes.texts[0].find(part), std::string::npos) << m_boxes.texts[0];

    QPlainTextEdit logPane;
    Doc().m_hTraceWnd = &logPane;
    const std::string copy = Doc().SaveRecoveryCopy();
    ASSERT_FALSE(copy.empty());
    QCoreApplication::processEvents();  // the pane shows its lines at the next turn
    EXPECT_NE(logPane.toPlainText().toStdString().find(temp + "User Controls/a.pn is not in the recovery copy"),
              std::string::npos);
    EXPECT_TRUE(EntryNames(copy).contains("User Controls\\b.pn"));
    m_doc.reset();
    ASSERT_TRUE(Doc().OnOpenDocument(copy.c_str()));
    EXPECT_EQ(Capture().obj1, "7");
}

// Whatever stands at the recovery copy's name, the changes reach a copy under a name of its own
// beside it ("<title>.recovery.XXXXXX.pn"), or in the program folder when the project's folder
// takes no file; the trace names where. Nothing is written through what stood there. The next
// start names that copy once, even when the settings could not remember it.
TEST_F(ProjectFile, ARecoveryCopyWhoseNameIsTakenGoesElsewhereAndTheNextStartNamesIt)
{
    const std::string shows = m_folder.file("Shows");
    const std::string archive = shows + "/project.pn";
    fs::create_directories(shows);
    fs::rename(MakeProject(), archive);
    const std::string usual = shows + "/project.recovery.pn";
    WriteFile(m_folder.file("victim.pn"), "outside");
    std::optional<NotPlainFile> there;
    std::optional<ScopedPermissionChecks> asAnyUser;
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string folder;  // where the copy goes
    } cases[] = {
        {"a pipe", [&] { there.emplace(usual, NotPlainFile::Kind::Pipe); }, shows},
        {"a folder", [&] { there.emplace(usual, NotPlainFile::Kind::Folder); }, shows},
        {"a link to a device", [&] { there.emplace(usual, NotPlainFile::Kind::Device); }, shows},
        {"a link to a file", [&] { fs::create_symlink(m_folder.file("victim.pn"), usual); }, shows},
        {"a folder that takes no file",
         [&] {
             fs::permissions(shows, fs::perms::owner_read | fs::perms::owner_exec);
             asAnyUser.emplace();
         },
         m_folder.path()},
    };
    int value = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Doc().OnOpenDocument(archive.c_str()));
        Object("Obj1")->m_value = std::to_string(++value);
        Object("Obj1")->m_bModified = 1;
        c.arrange();
        const std::string copy = Doc().SaveRecoveryCopy();
        asAnyUser.reset();
        fs::permissions(shows, fs::perms::owner_all);
        EXPECT_EQ(fs::path(copy).parent_path().string(), c.folder);
        EXPECT_TRUE(std::regex_match(fs::path(copy).filename().string(), std::regex(R"(project\.recovery\.\w{6}\.pn)")))
            << copy;
        EXPECT_TRUE(m_trace.contains("recovery copy " + copy));
        EXPECT_EQ(ReadFile(m_folder.file("victim.pn")), "outside");
        if (there) {
            EXPECT_TRUE(there->IsMade());
            EXPECT_EQ(there->Received(), "");
        }

        // The next start: the settings did not keep the copy's name.
        CSettingsProfile::WriteString("Settings", CPNDoc::RECOVERY_COPY, "");
        m_doc.reset();
        ASSERT_TRUE(Doc().OnOpenDocument(archive.c_str()));
        QPlainTextEdit logPane;
        Doc().m_hTraceWnd = &logPane;
        Doc().ReportRecoveryCopy();
        Doc().ReportRecoveryCopy();
        QCoreApplication::processEvents();  // the pane shows its lines at the next turn
        EXPECT_EQ(logPane.toPlainText().toStdString(),
                  "The last run was stopped with unsaved changes; they are in the recovery copy " + copy);
        m_doc.reset();
        ASSERT_TRUE(Doc().OnOpenDocument(copy.c_str()));
        EXPECT_EQ(Capture().obj1, std::to_string(value));
        m_doc.reset();
        there.reset();
        fs::remove_all(usual);
        fs::remove(copy);
    }
}

// What stands at "Temp/main.pn.tmp", where the main file was once written first, is no concern of
// a save: a pipe there is never opened, so nothing waits for a reader.
TEST_F(ProjectFile, WhatStandsAtAnOldTemporaryNameOfTheMainFileIsLeftAlone)
{
    const std::string archive = MakeProject();
    ASSERT_TRUE(Doc().OnOpenDocument(archive.c_str()));
    int value = 10;
    for (NotPlainFile::Kind kind : NotPlainFile::KINDS) {
        const NotPlainFile there(m_folder.file("Temp/main.pn.tmp"), kind);
        SCOPED_TRACE(there.Name());
        ASSERT_TRUE(there.IsMade());
        Load("Obj1*value=" + std::to_string(++value));
        EXPECT_TRUE(Doc().OnSaveDocument(archive.c_str()));
        ASSERT_TRUE(fs::is_regular_file(m_folder.file("Temp/main.pn")));
        EXPECT_NE(Temp("main.pn").find("Obj1*value=" + std::to_string(value)), std::string::npos);
        EXPECT_TRUE(there.IsMade());
        EXPECT_EQ(there.Received(), "");
        fs::remove(m_folder.file("Temp/main.pn.tmp"));
    }
}

// A project never saved keeps its changes in "Projects"; the next start names the copy in the
// trace window once.
TEST_F(ProjectFile, ANewProjectsRecoveryCopyGoesToProjectsAndIsNamedOnceAtTheNextStart)
{
    m_folder.write("Default.pn", Control("Obj1") + "\r\n");
    fs::remove_all(m_folder.file("Projects"));
    Doc().OnNewDocument();
    Object("Obj1")->m_bModified = 1;
    const std::string copy = Doc().SaveRecoveryCopy();
    EXPECT_EQ(copy, m_folder.file("Projects/Untitled.recovery.pn"));
    EXPECT_TRUE(fs::is_regular_file(copy));

    m_doc.reset();
    QPlainTextEdit logPane;
    Doc().m_hTraceWnd = &logPane;
    Doc().ReportRecoveryCopy();
    QCoreApplication::processEvents();  // the pane shows its lines at the next turn
    EXPECT_NE(logPane.toPlainText().toStdString().find("recovery copy " + copy), std::string::npos)
        << logPane.toPlainText().toStdString();
    logPane.clear();
    Doc().ReportRecoveryCopy();
    QCoreApplication::processEvents();
    EXPECT_TRUE(logPane.toPlainText().isEmpty());
}

TEST_F(ProjectFile, TheUserArchiveHoldsEveryUserAndOnlyUserLinesRunFromIt)
{
    Doc().OnNewDocument();
    Load("password=guest,guest-pw,1,3");
    const std::string saved = m_folder.file("Projects/users.pn");
    ASSERT_TRUE(Doc().SaveAs(saved.c_str()));
    EXPECT_NE(Shell("unzip -z " + Quote(m_folder.file("Temp/mainp.pn"))).find("PASSWORDS"), std::string::npos);
    std::vector<std::string> lines;
    ASSERT_TRUE(CUserArchive::Read(m_folder.file("Temp/mainp.pn"), [&](const char* line) { lines.push_back(line); }));
    EXPECT_EQ(lines, (std::vector<std::string>{"password=Administrator,," + print_list_based_char(
                                                   std::array<uint32_t, 1>{0xFFFFFFFFu}.data(), 32, 1, 'u'),
                                               "password=guest,guest-pw,1,3"}));
    EXPECT_EQ(Permissions(m_folder.file("Temp")), 0700u);

    // A user archive that carries a command: only its user lines run.
    ASSERT_TRUE(CUserArchive::Write(m_folder.file("Temp/mainp.pn"), {{"guest", "x", "1"}}));
    Shell("cd " + Quote(m_folder.file("Temp")) + " && printf 'F1=smuggled\\r\\npassword=other,,1\\r\\n' > password.pn && zip -q mainp.pn password.pn && rm password.pn");
    Doc().ReadUsers();
    EXPECT_NE(Doc().GetUserTable().Find("other"), nullptr);
    EXPECT_EQ(Doc().GetFunctionKeyText(0), "");
}

}  // namespace
