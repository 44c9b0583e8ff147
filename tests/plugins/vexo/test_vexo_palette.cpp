// The wall-panel module's card palette: its folders from the "normalmode" section of
// "Devices\Vexo.xml", read once and defensively, the module's layout, and an item's line dropped
// on the window under the cursor.
#include "COutlookBar.h"
#include "CVexoPalette.h"
#include "ObjectBarLines.h"
#include "TestSupport.h"
#include "basalt.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds one control element whose cfg text is "UNIT=" plus the name. For example,
// Control("Vexo-4") comes back from ObjectBarLines as "I:Vexo-4|UNIT=Vexo-4": the class before the
// bar and the cfg after it.
std::string Control(const char* name)
{
    return std::string("<control class=\"") + name + "\"><cfg>UNIT=" + name + "</cfg></control>";
}

// Records the lines it is sent, as an object window does.
class DropTarget : public QWidget, public CObjectWindow {
public:
    explicit DropTarget(QWidget* parent) : QWidget(parent), CObjectWindow(this) {}
    // A WM_APP_LINE message is answered with 1 once its text is stored, and every other message
    // gets 0 without being recorded. So lines holds only the lines dropped on this window, in the
    // order they came.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_APP_LINE)
            return 0;
        lines.emplace_back(a_LineText(lParam));
        return 1;
    }
    std::vector<std::string> lines;
};

class VexoPalette : public ::testing::Test {
protected:
    // The Devices folder is created first because an ofstream does not create directories. Binary
    // mode writes the text's bytes exactly as given.
    void WritePalette(const std::string& text)
    {
        fs::create_directories(folder.file("Devices"));
        std::ofstream(folder.file("Devices/Vexo.xml"), std::ios::binary) << text;
    }
    std::vector<std::string> Read()
    {
        // Each call builds a fresh palette that reads the file as it stands at that moment. The
        // palette is destroyed on return, so only its flattened lines remain.
        auto palette = std::make_unique<CVexoPalette>(&page);
        return ObjectBarLines(palette->GetOutlookBar()->GetModel());
    }

    TempProgramFolder folder;
    TraceCollector trace;
    QWidget page;
};

TEST_F(VexoPalette, ShippedFileOffersBothFrontUnits)
{
    fs::create_directories(folder.file("Devices"));
    // Uses the file from the build output, so the shipped content itself is checked rather than a
    // written copy.
    fs::copy_file(fs::path(KELONET_BIN_DIR) / "Devices" / "Vexo.xml", folder.file("Devices/Vexo.xml"));
    EXPECT_EQ(Read(), (std::vector<std::string>{"T:Cards", "G:Front Units", "I:Vexo-4|UNIT=Vexo-4",
                                                "I:Vexo-6|UNIT=Vexo-6"}));
}

TEST_F(VexoPalette, FoldersAndGroupsOfOneNameMergeInFileOrder)
{
    // The Cards folder under "other" is ignored, so X never shows. In the first normalmode, the
    // two "Cards" folders merge: group A gets Vexo-4 and then Z in file order, and B follows.
    // "cards" stays a folder of its own, and the second section's "Late" folder is never read.
    WritePalette("<objectbar><other><objecttype name=\"Cards\"><group name=\"A\">" + Control("X") +
                 "</group></objecttype></other><normalmode>"
                 "<objecttype name=\"Cards\"><group name=\"A\">" + Control("Vexo-4") + "</group>"
                 "<group name=\"B\">" + Control("Vexo-6") + "</group></objecttype>"
                 "<objecttype name=\"cards\"><group name=\"A\">" + Control("Y") + "</group></objecttype>"
                 "<objecttype name=\"Cards\"><group name=\"A\">" + Control("Z") + "</group></objecttype>"
                 "</normalmode><normalmode><objecttype name=\"Late\"/></normalmode></objectbar>");
    EXPECT_EQ(Read(), (std::vector<std::string>{"T:Cards", "G:A", "I:Vexo-4|UNIT=Vexo-4", "I:Z|UNIT=Z", "G:B",
                                                "I:Vexo-6|UNIT=Vexo-6", "T:cards", "G:A", "I:Y|UNIT=Y"}))
        << "names compare exactly; only the first normalmode section counts";
}

TEST_F(VexoPalette, WrongRootMissingSectionOrHostileFileGiveAnEmptyPalette)
{
    // Every case carries a valid folder, so an empty palette can only come from the case's own
    // fault and not from lack of content.
    const std::string cards = "<objecttype name=\"Cards\"><group name=\"A\">" + Control("Vexo-4") + "</group></objecttype>";
    struct Case {
        const char* name;
        std::string text;
        const char* trace;  // what the refusal's trace says; null: no refusal
    };
    // Both entity cases are refused for declaring entities, whatever the entity holds. The
    // oversize case stays well-formed and is refused only for its length, padded with 5 MiB of
    // spaces.
    const Case cases[] = {
        {"wrong root", "<menu><normalmode>" + cards + "</normalmode></menu>", nullptr},
        {"no section", "<objectbar>" + cards + "</objectbar>", nullptr},
        {"missing file", "", nullptr},
        {"entity expansion",
         "<?xml version=\"1.0\"?><!DOCTYPE objectbar [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
         "<objectbar><normalmode><objecttype name=\"&b;\"/></normalmode></objectbar>",
         "declares entities"},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE objectbar [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<objectbar><normalmode><objecttype name=\"Cards\"><group name=\"A\"><control class=\"X\">"
         "<cfg>&x;</cfg></control></group></objecttype></normalmode></objectbar>",
         "declares entities"},
        {"oversize", "<objectbar><normalmode>" + cards + std::string(5 * 1024 * 1024, ' ') + "</normalmode></objectbar>",
         "the limit is"},
        {"not well-formed", "<objectbar><normalmode>" + cards, "refused"},
    };
    // The trace is cleared and the file removed before each case, so a case sees only its own file
    // and its own trace lines.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace.clear();
        fs::remove(folder.file("Devices/Vexo.xml"));
        // The "missing file" case writes nothing, so the palette finds no file at all.
        if (!c.text.empty())
            WritePalette(c.text);
        EXPECT_EQ(Read(), std::vector<std::string>{});
        // A refusal must name the file and give its reason. The other cases must log no refusal at
        // all, so a wrong root or a missing section stays silent.
        if (c.trace) {
            EXPECT_TRUE(trace.contains("Vexo.xml refused")) << "the trace names the file";
            EXPECT_TRUE(trace.contains(c.trace));
        } else {
            EXPECT_FALSE(trace.contains("refused"));
        }
    }
}

// The palette stands in its frame at the page's corner with the module's sizes and layout; its
// first folder is current and the file is not read again while it lives.
TEST_F(VexoPalette, ModuleLayoutAndReadOnce)
{
    // Two folders are written so that the last tab, More, differs from the first and its button
    // can be measured at the bottom.
    WritePalette("<objectbar><normalmode><objecttype name=\"Cards\"><group name=\"Front Units\">" +
                 Control("Vexo-4") + Control("Vexo-6") + "</group></objecttype>"
                 "<objecttype name=\"More\"/></normalmode></objectbar>");
    page.resize(708, 567);
    CVexoPalette palette(&page);
    COutlookBar& bar = *palette.GetOutlookBar();
    EXPECT_EQ(palette.GetFrame()->parentWidget(), &page);
    // The frame takes 184 by 180 at the page's origin, although the page is 708 by 567.
    EXPECT_EQ(palette.GetFrame()->geometry(), QRect(0, 0, 184, 180));
    EXPECT_EQ(palette.GetObjectBar()->objectName(), "6039");
    EXPECT_EQ(palette.GetObjectBar()->windowTitle(), "Cards");
    EXPECT_EQ(palette.GetObjectBar()->features(), QDockWidget::NoDockWidgetFeatures);
    EXPECT_EQ(palette.GetObjectBar()->GetSizes().minimumFloating, QSize(200, 350));
    EXPECT_EQ(palette.GetObjectBar()->GetSizes().floating, QSize(200, 450));
    // The bar has a 3000 ms refresh period, yet the OnTimer call below must not read the file
    // again.
    EXPECT_EQ(bar.GetSettings().refreshPeriodMs, 3000);
    ASSERT_NE(bar.GetModel().GetCurrentTab(), nullptr);
    EXPECT_EQ(bar.GetModel().GetCurrentTab()->name, "Cards");

    // The bar is sized like the frame before RecalcLayout, so every rectangle below derives from
    // 184 by 180.
    bar.resize(184, 180);
    bar.RecalcLayout();
    const CObjectBarTab& cards = bar.GetModel().GetTabs().front();
    // The first tab button starts after a 1-pixel border and ends at 24, so it is 23 high. The
    // last one sits at the bottom: 180 - 23 - 1 = 156.
    EXPECT_EQ(cards.rect.top, 1);
    EXPECT_EQ(cards.rect.bottom, 24);
    EXPECT_EQ(bar.GetModel().GetTabs().back().rect.top, 180 - 23 - 1) << "the lower button, 23 high";
    const CObjectBarGroup& group = cards.groups.front();
    // The group is inset 8 pixels from the border and from the tab: left 1 + 8 = 9, top 24 + 8 =
    // 32. Its 20-pixel header ends at 52, and each item row is 20 high.
    EXPECT_EQ(group.rect.left, 1 + 8);
    EXPECT_EQ(group.rect.top, 24 + 8);
    EXPECT_EQ(group.GetHeaderRect().bottom, 24 + 8 + 20);
    EXPECT_EQ(group.items.front().rect.bottom - group.items.front().rect.top, 20);

    // The file is rewritten and the timer is driven directly; the first tab must still be named
    // Cards.
    WritePalette("<objectbar><normalmode><objecttype name=\"Changed\"/></normalmode></objectbar>");
    bar.OnTimer();
    EXPECT_EQ(bar.GetModel().GetTabs().front().name, "Cards") << "read once";
}

TEST_F(VexoPalette, DraggedItemSendsItsLineToTheWindowUnderTheCursor)
{
    WritePalette("<objectbar><normalmode><objecttype name=\"Cards\"><group name=\"Front Units\">" +
                 Control("Vexo-4") + Control("Vexo-6") + "</group></objecttype></normalmode></objectbar>");
    page.setGeometry(0, 0, 708, 567);
    DropTarget slot(&page);
    // The slot sits at 300,100 with a size of 120 by 200, inside the page, away from the palette's
    // corner.
    slot.setGeometry(300, 100, 120, 200);
    CVexoPalette palette(&page);
    page.show();
    // Waits until both widgets are shown, so that mapToGlobal and the mouse grab work on real
    // on-screen windows.
    ASSERT_TRUE(pumpUntil([&] { return page.isVisible() && palette.GetOutlookBar()->isVisible(); }));
    COutlookBar& bar = *palette.GetOutlookBar();
    bar.RecalcLayout();

    // The second item of the first group is Vexo-6. The press lands 5 pixels inside its row.
    const RECT& row = std::next(bar.GetModel().GetCurrentTab()->groups.front().items.begin())->rect;
    const QPoint start(row.left + 5, row.top + 5);
    QMouseEvent press(QEvent::MouseButtonPress, start, bar.mapToGlobal(start), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&bar, &press);
    // Pressing on an item must grab the mouse to the bar; otherwise the release would not reach
    // it.
    ASSERT_EQ(QWidget::mouseGrabber(), &bar);
    // Slot point (60,150) lies inside its 120 by 200 area. The cursor is moved there as well as
    // passing the release position, since the drop goes to the window under the cursor.
    const QPoint global = slot.mapToGlobal(QPoint(60, 150));
    QCursor::setPos(global);
    QMouseEvent release(QEvent::MouseButtonRelease, bar.mapFromGlobal(global), global, Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(&bar, &release);

    // The release gives up the grab, and the slot receives only Vexo-6's cfg line.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(slot.lines, (std::vector<std::string>{"UNIT=Vexo-6"}));
}

// The palette goes with the page whichever goes first.
TEST_F(VexoPalette, GoesWithThePage)
{
    // First order: the palette is deleted while the owner lives, which must delete its frame and
    // leave the owner with no children.
    auto owner = std::make_unique<QWidget>();
    auto palette = std::make_unique<CVexoPalette>(owner.get());
    QPointer<QWidget> frame = palette->GetFrame();
    palette.reset();
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(owner->findChildren<QWidget*>().isEmpty());

    // Second order: the owner goes first and takes the frame with it as a child. The palette then
    // reports no bar, and deleting it afterwards must not free the frame again.
    palette = std::make_unique<CVexoPalette>(owner.get());
    frame = palette->GetFrame();
    owner.reset();
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(palette->GetOutlookBar(), nullptr);
    palette.reset();  // nothing left to delete twice
}

}  // namespace
