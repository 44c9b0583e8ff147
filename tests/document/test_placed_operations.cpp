// The operations the view calls on drawn objects, called as a plug-in calls them: from a library
// of its own, through the virtual table.
#include "CBitmapObject.h"
#include "CFakeCommandRunner.h"
#include "CTextboxObject.h"
#include "DocumentTestFixture.h"
#include "PopupEdit.h"

// Declared with C linkage and given only HOSTINFO pointers, so every operation it calls reaches
// the bitmap and textbox classes through their virtual functions.
extern "C" void RunPlacedOperations(HOSTINFO* const* objects, int count);

namespace {

using doctest::PlacedObjectTest;

class PlacedOperations : public PlacedObjectTest {
protected:
    // Installs hooks that record instead of acting: the fake runner catches opened links, the
    // popup handler records the caption it is offered, writes Edited back and returns 1, and each
    // property dialog runner records its object and its picture name or caption.
    void SetUp() override
    {
        CPlacedObject::SetLinkRunner(m_runner);
        // The handler in force before is kept so TearDown can put it back.
        m_previousPopup = a_SetPopupEditHandler([this](POPUPSTRUCT& popup) {
            m_popups.push_back(popup.szText);
            snprintf(popup.szText, sizeof popup.szText, "%s", "Edited");
            return 1;
        });
        CBitmapObject::SetPropertyDialogRunner([this](CBitmapObject& object) {
            m_dialogs.push_back(&object);
            m_dialogTexts.push_back(object.GetBitmapName());
        });
        CTextboxObject::SetPropertyDialogRunner([this](CTextboxObject& object) {
            m_dialogs.push_back(&object);
            m_dialogTexts.push_back(object.GetCaption());
        });
    }
    // Removes the hooks so later tests see none; the base TearDown runs last.
    void TearDown() override
    {
        CBitmapObject::SetPropertyDialogRunner({});
        CTextboxObject::SetPropertyDialogRunner({});
        a_SetPopupEditHandler(std::move(m_previousPopup));
        CPlacedObject::SetLinkRunner(nullptr);
        PlacedObjectTest::TearDown();
    }

    std::shared_ptr<CFakeCommandRunner> m_runner = std::make_shared<CFakeCommandRunner>();
    POPUPEDITHANDLER m_previousPopup;
    std::vector<std::string> m_popups;
    std::vector<HOSTINFO*> m_dialogs;
    std::vector<std::string> m_dialogTexts;
};

TEST_F(PlacedOperations, APlugInReachesEveryOperationThroughTheVirtualTable)
{
    CBitmapObject* bitmap = Make<CBitmapObject>("Bitmap_1");
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::black);
    const std::string name = Picture("tile.png", picture);
    ASSERT_EQ(Line(*bitmap, "bitmap=" + name), 1);
    ASSERT_EQ(Line(*bitmap, "application=Docs\\Plan A.txt"), 1);
    CTextboxObject* textbox = Make<CTextboxObject>("Textbox_1");
    ASSERT_EQ(Line(*textbox, "caption=Before"), 1);
    ASSERT_EQ(Line(*textbox, "application=http://example.invalid/page two"), 1);

    HOSTINFO* const objects[] = {bitmap, textbox};
    const std::vector<HOSTINFO*> expected(std::begin(objects), std::end(objects));
    RunPlacedOperations(objects, 2);

    EXPECT_EQ(m_dialogs, expected);
    // The dialogs open in list order, and the textbox dialog still sees the caption Before.
    EXPECT_EQ(m_dialogTexts, (std::vector<std::string>{name, "Before"}));
    const auto commands = m_runner->Commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].size(), 2u);
    // The backslash path is resolved to a file in the test folder.
    EXPECT_EQ(commands[0].back(), m_folder.file("Docs/Plan A.txt")) << "the link is one argument";
    EXPECT_EQ(commands[1], (std::vector<std::string>{"xdg-open", "http://example.invalid/page two"}));
    EXPECT_EQ(m_popups, std::vector<std::string>{"Before"}) << "only the textbox edits a caption";
    // The operations end by removing both objects from the root.
    EXPECT_EQ(a_FindHostinfo(&m_root, "Bitmap_1"), nullptr);
    EXPECT_EQ(a_FindHostinfo(&m_root, "Textbox_1"), nullptr);
}

TEST_F(PlacedOperations, WithoutARegisteredDialogThePropertyCommandDoesNothing)
{
    // Clears the runners SetUp installed, so the property command has none to call.
    CBitmapObject::SetPropertyDialogRunner({});
    CTextboxObject::SetPropertyDialogRunner({});
    CTextboxObject* textbox = Make<CTextboxObject>("Textbox_1");
    textbox->ShowPropertyDialog();
    Make<CBitmapObject>("Bitmap_1")->ShowPropertyDialog();
    EXPECT_TRUE(m_dialogs.empty());
    textbox->OpenLink();
    EXPECT_EQ(m_runner->Count(), 0u) << "an empty link opens nothing";
}

}  // namespace
