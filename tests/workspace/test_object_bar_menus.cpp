// The object bar's content: menu files merged into tabs, hostile files refused, the built-in
// catalogue written and read back, folder tabs listed and refreshed, icon references released.
#include "CObjectBarModel.h"
#include "FileHelpers.h"
#include "ObjectBarLines.h"
#include "ObjectBarMenuFile.h"
#include "PlacedObjectValue.h"
#include "TestSupport.h"
#include "basalt.h"

#include <gtest/gtest.h>

#include <QImage>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Wraps a body in the objectbar root with an XML declaration, which is the layout the menu reader
// expects.
std::string Menu(const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<objectbar>" + body + "</objectbar>\n";
}

// Reads in binary so the written file and the fixture compare byte for byte, line endings
// included.
std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool HaveXmllint()
{
    return std::system("command -v xmllint >/dev/null 2>&1") == 0;
}

void SetFolderTime(const std::string& path, time_t seconds)
{
    // Sets both access and modification time to seconds. The refresh test can then change a
    // folder's time by a known amount.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

} // namespace

TEST(ObjectBarMenus, ReadsElementsAtTheirLevelOnly)
{
    struct Case {
        const char* what;
        std::string xml;
        std::vector<std::string> expected;
    };
    // Lines from ObjectBarLines read "T:" for a tab, "G:" for a group and "I:class|cfg" for an
    // item. In the second case "&amp;" becomes "&", the spaces inside the first cfg are kept and
    // the second cfg is ignored. The empty control gives "I:|".
    const Case cases[] = {
        {"another root adds nothing", "<?xml version=\"1.0\"?><menu><objecttype name=\"T\"/></menu>", {}},
        {"texts untrimmed, entities replaced, first cfg counts",
         Menu("<objecttype name=\"T\"><group name=\"G\"><control class=\"a &amp; b\"><cfg> newobject=x &amp; y "
              "</cfg><cfg>second</cfg></control><control/></group></objecttype>"),
         {"T:T", "G:G", "I:a & b| newobject=x & y ", "I:|"}},
        {"nameless types and groups are skipped with their content",
         Menu("<objecttype><group name=\"G\"><control class=\"lost\"/></group></objecttype>"
              "<objecttype name=\"T\"><group><control class=\"lost\"/></group><group name=\"\">"
              "<control class=\"kept\"/></group></objecttype>"),
         {"T:T", "G:", "I:kept|"}},
        {"elements at another level are not seen",
         Menu("<group name=\"top\"/><control class=\"top\"/><wrapper><objecttype name=\"deep\"/></wrapper>"
              "<objecttype name=\"T\"><control class=\"loose\"/><objecttype name=\"inner\"/>"
              "<group name=\"G\"><group name=\"nested\"/><wrapper><control class=\"deep\"/></wrapper>"
              "<control class=\"c\"><wrapper><cfg>deep</cfg></wrapper><!-- note --><cfg>line</cfg></control>"
              "</group></objecttype>"),
         {"T:T", "G:G", "I:c|line"}},
        {"groups of one name merge inside a type",
         Menu("<objecttype name=\"T\"><group name=\"G\"><control class=\"1\"/></group><group name=\"H\"/>"
              "<group name=\"G\"><control class=\"2\"/></group><group name=\"g\"/></objecttype>"),
         {"T:T", "G:G", "I:1|", "I:2|", "G:H", "G:g"}},
    };
    for (const Case& c : cases) {
        TempProgramFolder folder;
        folder.write("Menu/m.xml", c.xml);
        CObjectBarModel model;
        EXPECT_TRUE(model.ReadMenuFile(folder.file("Menu/m.xml"))) << c.what;
        EXPECT_EQ(ObjectBarLines(model), c.expected) << c.what;
    }
}

TEST(ObjectBarMenus, FilesMergeIntoTabsAndGroupsByExactName)
{
    TempProgramFolder folder;
    folder.write("Menu/device1.xml",
                 Menu("<objecttype name=\"Devices\"><group name=\"Amplifiers\"><control class=\"A1\">"
                      "<icon>Devices\\amp.ico</icon><icon>other.ico</icon><cfg>newobject=a1</cfg></control>"
                      "</group></objecttype>"));
    folder.write("Menu/device2.xml",
                 Menu("<objecttype name=\"devices\"/><objecttype name=\"Devices\"><group name=\"Amplifiers\">"
                      "<control class=\"A2\"><cfg>newobject=a2</cfg></control></group><group name=\"Speakers\">"
                      "<control class=\"S1\"/></group></objecttype>"));
    CObjectBarModel model;
    ASSERT_TRUE(model.ReadMenuFile(folder.file("Menu/device1.xml")));
    ASSERT_TRUE(model.ReadMenuFile(folder.file("Menu/device2.xml")));
    // "Devices" collects from both files. The lower-case "devices" from the second file becomes
    // its own tab, placed after the first.
    EXPECT_EQ(ObjectBarLines(model), (std::vector<std::string>{"T:Devices", "G:Amplifiers", "I:A1|newobject=a1",
                                                     "I:A2|newobject=a2", "G:Speakers", "I:S1|", "T:devices"}));
    // The item keeps only its first icon, turned into a path below the program folder.
    EXPECT_EQ(model.GetTabs().front().groups.front().items.front().iconPath, MakeProgramPath("Devices\\amp.ico"));
    EXPECT_EQ(model.GetCurrentTab(), nullptr) << "reading a file alone chooses no tab";
}

TEST(ObjectBarMenus, LoadersReadTheirPatternAndMakeTheLastTabCurrent)
{
    TempProgramFolder folder;
    const auto type = [](const char* name) {
        return Menu(std::string("<objecttype name=\"") + name + "\"><group name=\"G\"><control class=\"" + name +
                    "\"/></group></objecttype>");
    };
    const auto device = [](const char* caption) {
        return Menu(std::string("<objecttype name=\"Devices\"><group name=\"G\"><control class=\"") + caption +
                    "\"/></group></objecttype>");
    };
    // The files are written out of order. LoadDeviceMenus must list them sorted by name regardless
    // of case, and must ignore deviceX.txt.
    for (const char* name : {"deviceC.xml", "DeviceA.xml", "deviceB.xml", "deviceD.xml"})
        folder.write(std::string("Menu/") + name, device(name));
    folder.write("Menu/deviceX.txt", type("NotXml"));
    folder.write("Menu/objects.xml", type("Catalogue"));
    folder.write("Menu/interface1.xml", type("Interfaces"));
    folder.write("Menu/control1.xml", type("Controls"));
    folder.write("Menu/textboxobjects.xml", type("Bitmaps"));

    CObjectBarModel model;
    model.LoadDeviceMenus();
    EXPECT_EQ(ObjectBarLines(model), (std::vector<std::string>{"T:Devices", "G:G", "I:DeviceA.xml|", "I:deviceB.xml|",
                                                     "I:deviceC.xml|", "I:deviceD.xml|"}))
        << "the device files in name order, whatever the case, in one group";
    EXPECT_EQ(model.GetCurrentTab(), &model.GetTabs().front());

    model.LoadInterfaceMenus();
    model.LoadControlMenus();
    model.LoadBitmaps();
    EXPECT_EQ(model.GetCurrentTab()->name, "Bitmaps");
    // The textbox file's "Bitmaps" type merges into the folder tab of that name. The tab count
    // stays four and that tab stays current.
    model.LoadTextboxMenu();
    std::vector<std::string> names;
    for (const CObjectBarTab& tab : model.GetTabs())
        names.push_back(tab.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Devices", "Interfaces", "Controls", "Bitmaps"}))
        << "the textbox file's \"Bitmaps\" type joins the folder tab";
    EXPECT_EQ(model.GetCurrentTab()->name, "Bitmaps");
    EXPECT_NE(model.GetCurrentTab()->FindGroup("G"), nullptr);
}

TEST(ObjectBarMenus, ShippedMenuFilesNameProjectFilesThatExist)
{
    TempProgramFolder folder;
    fs::copy(KELONET_SHIPPED_PROGRAM_FOLDER, folder.path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    TraceCollector traces;
    CObjectBarModel model;
    model.LoadDeviceMenus();
    model.LoadInterfaceMenus();
    model.LoadControlMenus();
    model.LoadTextboxMenu();
    EXPECT_EQ(traces.lines(), std::vector<std::string>{});
    ASSERT_NE(model.GetCurrentTab(), nullptr);
    EXPECT_EQ(model.GetCurrentTab()->name, "Textboxes");
    const std::string keyword = "newobject=";
    for (const CObjectBarTab& tab : model.GetTabs()) {
        for (const CObjectBarGroup& group : tab.groups) {
            for (const CObjectBarItem& item : group.items) {
                ASSERT_EQ(item.line.rfind(keyword, 0), 0u) << item.line;
                // Every item must point with newobject= to a file below the program folder that
                // exists.
                const std::string file = PathBelowProgramFolder(item.line.substr(keyword.size()));
                ASSERT_TRUE(!file.empty() && fs::is_regular_file(file)) << item.line;
                std::istringstream lines(ReadWhole(file));
                for (std::string line; std::getline(lines, line);) {
                    if (line.rfind("textbox=", 0) == 0) {
                        // Skips the 8 characters of "textbox=". Each textbox value in the named
                        // project file must parse.
                        EXPECT_TRUE(ParseTextboxValue(line.c_str() + 8)) << line;
                    }
                }
            }
        }
    }
}

TEST(ObjectBarMenus, HostileFilesAreRefusedWithATraceAndAddNothing)
{
    // Each entity holds ten of the one before it. g therefore expands to 10^6 copies of "lol",
    // built from a file of a few hundred bytes.
    const std::string lolz = "<?xml version=\"1.0\"?>\n<!DOCTYPE objectbar [\n<!ENTITY a \"lol\">\n"
                             "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
                             "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n"
                             "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">\n<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">\n"
                             "]>\n<objectbar><objecttype name=\"T\"><group name=\"G\"><control class=\"c\">"
                             "<cfg>&g;</cfg></control></group></objecttype></objectbar>\n";
    const std::string external = "<?xml version=\"1.0\"?>\n<!DOCTYPE objectbar [\n"
                                 "<!ENTITY x SYSTEM \"file:///etc/passwd\">\n]>\n"
                                 "<objectbar><objecttype name=\"T\"><group name=\"G\"><control class=\"c\">"
                                 "<cfg>&x;</cfg></control></group></objecttype></objectbar>\n";
    struct Case {
        const char* what;
        std::string content;  // empty: a sparse file over the size limit
        const char* reason;
    };
    // Each case is a file that must be refused, and a word its trace must contain. Even an entity
    // that is declared but never used is refused.
    const Case cases[] = {
        {"nested entities", lolz, "refused"},
        {"external entity", external, "declares entities"},
        {"unused entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE objectbar [<!ENTITY a \"b\">]>\n"
         "<objectbar><objecttype name=\"T\"/></objectbar>\n",
         "declares entities"},
        {"oversized", "", "limit"},
        {"invalid UTF-8", Menu("<objecttype name=\"T\xC3\x28\"/>"), "UTF-8"},
        {"not well-formed", Menu("<objecttype name=\"T\">"), "line"},
    };
    for (const Case& c : cases) {
        TempProgramFolder folder;
        const std::string path = folder.file("Menu/device1.xml");
        if (c.content.empty()) {
            folder.write("Menu/device1.xml", Menu("<objecttype name=\"T\"/>"));
            // Grows the file to 100 MiB, 104857600 bytes, without writing the data. This case gets
            // past the size limit without filling the disk.
            ASSERT_EQ(truncate(path.c_str(), 100 * 1024 * 1024), 0);
        } else {
            folder.write("Menu/device1.xml", c.content);
        }
        TraceCollector traces;
        CObjectBarModel model;
        EXPECT_FALSE(model.ReadMenuFile(path)) << c.what;
        // LoadDeviceMenus finds the same device1.xml. It must also refuse it, add no tab and
        // choose no current tab.
        model.LoadDeviceMenus();
        EXPECT_TRUE(model.GetTabs().empty()) << c.what;
        EXPECT_EQ(model.GetCurrentTab(), nullptr) << c.what;
        bool named = false;
        for (const std::string& line : traces.lines())
            named = named || (line.find(path) != std::string::npos && line.find(c.reason) != std::string::npos);
        EXPECT_TRUE(named) << c.what << ": no trace naming the file and \"" << c.reason << "\"";
    }
}

TEST(ObjectBarMenus, NothingIsReadFromOutsideTheFile)
{
    // A system identifier of the document type is neither fetched nor an error: the file is read
    // and no text of the named file shows anywhere.
    std::string secret;
    {
        std::ifstream in("/etc/passwd");
        std::getline(in, secret);
    }
    ASSERT_FALSE(secret.empty());
    TempProgramFolder folder;
    folder.write("Menu/device1.xml",
                 "<?xml version=\"1.0\"?>\n<!DOCTYPE objectbar SYSTEM \"file:///etc/passwd\">\n"
                 "<objectbar><objecttype name=\"T\"><group name=\"G\"><control class=\"c\"><cfg>line</cfg>"
                 "</control></group></objecttype></objectbar>\n");
    TraceCollector traces;
    CObjectBarModel model;
    model.LoadDeviceMenus();
    // The menu itself is still read in full; only the outside file is left untouched.
    EXPECT_EQ(ObjectBarLines(model), (std::vector<std::string>{"T:T", "G:G", "I:c|line"}));
    for (const std::string& line : traces.lines())
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST(ObjectBarMenus, CatalogueIsWrittenAsExpectedAndReadsBack)
{
    TempProgramFolder folder;
    CObjectBarModel::WriteDefaultObjectsXml();
    const std::string path = folder.file("Menu/objects.xml");
    // The written catalogue must equal the fixture file byte for byte.
    EXPECT_EQ(ReadWhole(path), ReadWhole(KELONET_WORKSPACE_FIXTURES "/objects.xml"));
    if (HaveXmllint()) {
        EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
    }

    CObjectBarModel model;
    ASSERT_TRUE(model.ReadMenuFile(path));
    std::vector<size_t> groups;
    size_t entries = 0;
    for (const CObjectBarTab& tab : model.GetTabs()) {
        groups.push_back(tab.groups.size());
        for (const CObjectBarGroup& group : tab.groups)
            entries += group.items.size();
    }
    // Three tabs with 2, 2 and 5 groups and 35 entries in all. The first and last entries pin
    // where the list begins and ends.
    EXPECT_EQ(groups, (std::vector<size_t>{2, 2, 5}));
    EXPECT_EQ(entries, 35u);
    const CObjectBarItem& first = model.GetTabs().front().groups.front().items.front();
    EXPECT_EQ(first.line, "newobject=.\\Dialogs\\Add Devices & Interfaces\\Z4700.pn");
    EXPECT_EQ(first.iconPath, MakeProgramPath("Devices\\z4700.ico"));
    EXPECT_EQ(model.GetTabs().back().groups.back().items.back().line, "newobject=.\\Dialogs\\Add Controls\\Group.pn");
}

TEST(ObjectBarMenus, CatalogueWriteFailureLeavesNothingBehind)
{
    TempProgramFolder folder;
    // With no Menu folder, writing fails with a trace. It must not create the folder or leave any
    // file.
    fs::remove_all(folder.file("Menu"));
    TraceCollector traces;
    CObjectBarModel::WriteDefaultObjectsXml();
    EXPECT_TRUE(traces.contains("objects.xml not written"));
    EXPECT_FALSE(fs::exists(folder.file("Menu")));

    fs::create_directories(folder.file("Menu"));
    // An old file must be replaced by the catalogue, with only objects.xml left in the folder
    // afterwards.
    folder.write("Menu/objects.xml", "old");
    CObjectBarModel::WriteDefaultObjectsXml();
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder.file("Menu")))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"objects.xml"}) << "no temporary file stays";
    EXPECT_NE(ReadWhole(folder.file("Menu/objects.xml")), "old");
}

TEST(ObjectBarMenus, FolderTabsListTheirFolders)
{
    TempProgramFolder folder;
    // Only names ending in ".bmp" are listed: a.b.bmp, shown as "a.b". A name with no extension, a
    // .txt file, a file named "bmp" and the folder sub.bmp are all left out.
    for (const char* name : {"Bitmaps/a.b.bmp", "Bitmaps/noext", "Bitmaps/x.txt", "Bitmaps/bmp"})
        folder.write(name, "x");
    fs::create_directories(folder.file("Bitmaps/sub.bmp"));
    folder.write("User Controls/Corvix User Controls/panel.pn", "x");

    CObjectBarModel model;
    model.LoadUserControls();
    model.LoadBitmaps();
    EXPECT_EQ(ObjectBarLines(model), (std::vector<std::string>{
                               "T:User Controls",
                               "G:Globally Available",
                               "G:Ostra-A User Controls",
                               "G:Ostra-B User Controls",
                               "G:Ostra General User Controls",
                               "G:Corvix User Controls",
                               "I:panel|newusercontrol=.\\User Controls\\Corvix User Controls\\panel.pn",
                               "G:Interfaces User Controls",
                               "G:Miscellaneous User Controls",
                               "G:Locally Used",
                               "T:Bitmaps",
                               "G:Globally Available",
                               "I:a.b|newbitmap=.\\Bitmaps\\a.b.bmp",
                               "G:Locally Used",
                           }));
    EXPECT_EQ(model.GetCurrentTab(), &model.GetTabs().back());
    for (const CObjectBarTab& tab : model.GetTabs())
        for (const CObjectBarGroup& group : tab.groups)
            EXPECT_TRUE(group.open && group.folderTime == 0) << group.name;
}

TEST(ObjectBarMenus, RefreshListsAChangedFolderAgainKeepingTheOpenFlag)
{
    TempProgramFolder folder;
    fs::create_directories(folder.file("Temp/Bitmaps"));
    CObjectBarModel model;
    model.LoadBitmaps();
    CObjectBarGroup& local = model.GetCurrentTab()->groups.back();
    // The stored folder time is still 0 before the first check, so that check lists the folder
    // again.
    EXPECT_TRUE(model.RefreshCurrentTab()) << "the first check always lists again";
    EXPECT_FALSE(model.RefreshCurrentTab()) << "nothing changed";

    local.open = false;
    folder.write("Temp/Bitmaps/new.bmp", "x");
    // Setting the time to 1000 makes the change certain to show, even if the new file was written
    // within the same second as the earlier listing.
    SetFolderTime(folder.file("Temp/Bitmaps"), 1000);
    EXPECT_TRUE(model.RefreshCurrentTab());
    ASSERT_EQ(local.items.size(), 1u);
    EXPECT_EQ(local.items.front().line, "newbitmap=.\\Temp\\Bitmaps\\new.bmp");
    // Listing again replaces the items but keeps the closed state the user set.
    EXPECT_FALSE(local.open);

    // A folder that went away leaves the group as it was last listed, still usable.
    fs::remove_all(folder.file("Temp/Bitmaps"));
    // A missing folder gives false and keeps the last items. Once recreated, the folder lists
    // empty.
    EXPECT_FALSE(model.RefreshCurrentTab());
    EXPECT_EQ(local.items.size(), 1u);
    fs::create_directories(folder.file("Temp/Bitmaps"));
    EXPECT_TRUE(model.RefreshCurrentTab());
    EXPECT_TRUE(local.items.empty());
}

TEST(ObjectBarMenus, AnItemReleasesTheIconItHoldsAndACopyHoldsNone)
{
    TempProgramFolder folder;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(folder.file("Devices/icon.bmp")), "BMP"));
    const std::string iconPath = MakeProgramPath("Devices\\icon.bmp");
    TraceCollector traces;
    {
        CObjectBarItem holder("c", iconPath, "line");
        ASSERT_NE(holder.GetBitmap(), nullptr);
        // The same pointer comes back on a second call, so the bitmap was looked up only once.
        EXPECT_EQ(holder.GetBitmap(), holder.GetBitmap()) << "asked for once, kept";
        CObjectBarItem copy = holder;
        EXPECT_FALSE(copy.HoldsBitmap());
        CObjectBarItem assigned;
        assigned = holder;
        EXPECT_FALSE(assigned.HoldsBitmap());
        // A copy or an assignment takes no reference, while a move hands the one reference on.
        // AddItem moves it into the group as well.
        CObjectBarItem moved = std::move(holder);
        EXPECT_TRUE(moved.HoldsBitmap());
        CObjectBarGroup group;
        group.AddItem(std::move(moved));
        EXPECT_TRUE(group.items.front().HoldsBitmap());
    }
    // When the scope ends, exactly one item holds the reference and releases it. A second release
    // would have traced "not registered".
    EXPECT_FALSE(traces.contains("not registered")) << "released exactly once";
    // One more release now traces "not registered", which shows the item's release already took
    // the last reference.
    a_UnregisterBitmap3(iconPath.c_str());
    EXPECT_TRUE(traces.contains("not registered")) << "the item's reference was released";

    CObjectBarItem missing("c", MakeProgramPath("Devices\\none.bmp"), "line");
    // An icon file that does not exist gives a null bitmap, and the item holds nothing.
    EXPECT_EQ(missing.GetBitmap(), nullptr);
    EXPECT_FALSE(missing.HoldsBitmap());
}
