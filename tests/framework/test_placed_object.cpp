// The defaults of a placed object: the drawing interface, the link and its opening.

#include "CFakeCommandRunner.h"
#include "CPlacedObject.h"
#include "TestSupport.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

class Placed final : public CPlacedObject {};

class PlacedObjectTest : public ::testing::Test {
protected:
    // SetUp gives CPlacedObject the fake runner, so each opened link is recorded rather than
    // started. TearDown sets the runner back to null, so no later test reaches this fixture's
    // runner after it is destroyed.
    void SetUp() override { CPlacedObject::SetLinkRunner(runner); }
    void TearDown() override { CPlacedObject::SetLinkRunner(nullptr); }

    // The expected commands below show a link starting with ".\\" resolved against this folder,
    // with its backslashes turned into slashes.
    TempProgramFolder folder;
    std::shared_ptr<CFakeCommandRunner> runner = std::make_shared<CFakeCommandRunner>();
    Placed object;
};

TEST_F(PlacedObjectTest, OpenLinkOpensALinkAndNothingWithout)
{
    // With no link set, OpenLink must start nothing.
    object.OpenLink();
    EXPECT_EQ(runner->Count(), 0u);

    object.SetLink(".\\Docs\\Manual.txt");
    object.OpenLink();
    object.SetLink("http://panel.local/help");
    object.OpenLink();
    const std::vector<std::vector<std::string>> expected = {
        {"xdg-open", folder.file("Docs/Manual.txt")},
        {"xdg-open", "http://panel.local/help"},
    };
    EXPECT_EQ(runner->Commands(), expected);
}

TEST_F(PlacedObjectTest, LinkThatCanNotBeOpenedIsTraced)
{
    TraceCollector trace;
    // The next command reports NotStarted with ENOENT. OpenLink must answer that failure with a
    // trace that names the link.
    runner->PushResult(CommandResult::Of(CommandResult::Status::NotStarted, 0, ENOENT));
    object.SetLink("readme.txt");
    object.OpenLink();
    EXPECT_TRUE(trace.contains("Link readme.txt can not be opened")) << ::testing::PrintToString(trace.lines());
}

TEST_F(PlacedObjectTest, DefaultsChangeNothing)
{
    QImage page(4, 4, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter dc(&page);
        // Draw is reached through the CDrawable interface. The white pixel at 1,1 then shows that
        // the default drawing paints nothing.
        static_cast<CDrawable&>(object).Draw(dc, RECT{0, 0, 4, 4});
    }
    EXPECT_EQ(page.pixel(1, 1), qRgb(255, 255, 255));
    object.Delete();
    object.ShowPropertyDialog();
    object.EditCaption();
    // The default Delete, ShowPropertyDialog and EditCaption start no command either.
    EXPECT_EQ(runner->Count(), 0u);
}

}  // namespace
