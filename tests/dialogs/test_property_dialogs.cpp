// The property dialogs of bitmaps and textboxes: what they show, the pictures and links chosen
// in them, the caption committed in them, and font, colour and text edited in "Edit Textbox".
#include "CBitmapObject.h"
#include "CBitmapPropertyDlg.h"
#include "CEditTextboxDlg.h"
#include "CMessageBox.h"
#include "CParamEdit.h"
#include "CTextboxObject.h"
#include "CTextboxPropertyDlg.h"
#include "ScriptedFileChooser.h"
#include "FontText.h"
#include "PropertyDialogs.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace {

// Whether the dialog's filters (Qt form) offer `pattern`; "*.*" is offered as "*".
bool Offers(const FILEDIALOGREQUEST& request, std::string pattern)
{
    // Mapping "*.*" to "*" is needed because a Qt filter group such as "All Files (*)" lists only
    // "*", so the test's "*.*" would otherwise never match.
    if (pattern == "*.*")
        pattern = "*";
    // The expression captures the text between each pair of parentheses; for "Pictures (*.bmp
    // *.png)" it captures "*.bmp *.png", which is split at spaces so that each pattern must match
    // whole and "*.bm" does not count.
    const QRegularExpression group(R"(\(([^)]*)\))");
    for (auto match = group.globalMatch(QString::fromStdString(request.filters)); match.hasNext();)
        if (match.next().captured(1).split(' ').contains(QString::fromStdString(pattern)))
            return true;
    // Filters with no parenthesised group, including empty ones, offer nothing.
    return false;
}

// Hands OnLoad the line as the address of its characters packed into a long, the form OnLoad takes
// its second argument in here; the string built at the call site lives until the end of that full
// expression, so it outlasts the OnLoad call.
long Line(const std::string& line)
{
    return long(reinterpret_cast<intptr_t>(line.c_str()));
}

// Controls are looked up by object name, which must be the decimal form of the control's id.
template <typename Widget>
Widget* Control(QWidget& dialog, int id)
{
    auto* control = dialog.findChild<Widget*>(QString::number(id));
    // The failure message carries the id, so a control that cannot be found is named before the
    // caller uses the pointer.
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// Each test gets a program folder holding three readable pictures, each 10 pixels high, and one
// broken one.
class PropertyDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Creating "Bitmaps/Stage" also creates "Bitmaps", so the saves at both levels have a
        // folder to go into.
        std::filesystem::create_directories(folder.file("Bitmaps/Stage"));
        const struct {
            const char* name;
            int width;
        } pictures[] = {{"Bitmaps/red.bmp", 10}, {"Bitmaps/Stage/wide.png", 40}, {"top.bmp", 10}};
        for (const auto& picture : pictures) {
            QImage image(picture.width, 10, QImage::Format_RGB32);
            image.fill(Qt::red);
            // QImage picks the file format from the extension; if any picture cannot be written,
            // the assertion stops the test in SetUp.
            ASSERT_TRUE(image.save(QString::fromStdString(folder.file(picture.name))));
        }
        // The file has a picture's extension but not a picture's content; it is the unreadable
        // choice that must leave the bitmap unchanged.
        folder.write("Bitmaps/broken.bmp", "not a picture");
    }

    // Types into a field as the user does.
    static void Type(QLineEdit* field, const char* text)
    {
        // Focus and selection come first so that the typed keys replace the field's text instead
        // of adding to it.
        field->setFocus();
        field->selectAll();
        // Key clicks go through the same events as a user's typing, so anything the dialog
        // connects to user edits sees them.
        QTest::keyClicks(field, text);
    }

    TempProgramFolder folder;
    TraceCollector trace;
    // A test sets `reply` before a chooser opens, with an empty optional acting as a cancel, and
    // afterwards reads each request from `asked`.
    ScriptedFileChooser chooser;
};

class BitmapProperties : public PropertyDialogTest {
protected:
    void SetUp() override
    {
        PropertyDialogTest::SetUp();
        // The picture line must be accepted (OnLoad returns 1); the link line's result is not
        // checked. Both use backslash separators, as a saved project does.
        ASSERT_EQ(bitmap.OnLoad(1, Line("bitmap=Bitmaps\\red.bmp")), 1);
        bitmap.OnLoad(1, Line("application=Help\\stage.txt"));
    }
    QLabel* Name(CBitmapPropertyDlg& dialog) { return Control<QLabel>(dialog, CBitmapPropertyDlg::IDC_BITMAP_NAME); }

    CBitmapObject bitmap{nullptr};
};

// The name label shows only the last path component, whether the path is relative with
// backslashes, starts with ".", is absolute, or is a bare file name.
TEST_F(BitmapProperties, ShowsTheFileNameOfTheBitmapAndTheLink)
{
    const struct {
        std::string name;
        const char* shown;
    } cases[] = {
        {"Bitmaps\\red.bmp", "red.bmp"},
        {".\\Bitmaps\\Stage\\wide.png", "wide.png"},
        {folder.file("Bitmaps/Stage/wide.png"), "wide.png"},
        {"top.bmp", "top.bmp"},
    };
    // Every case reloads the same bitmap, and a new dialog is built each round because the label
    // is checked right after the dialog is constructed.
    for (const auto& c : cases) {
        ASSERT_EQ(bitmap.OnLoad(1, Line("bitmap=" + c.name)), 1) << c.name;
        CBitmapPropertyDlg dialog(bitmap);
        EXPECT_EQ(Name(dialog)->text(), c.shown) << c.name;
    }
    // After the loop the bitmap holds "top.bmp"; these checks concern only the title and the link.
    CBitmapPropertyDlg dialog(bitmap);
    EXPECT_EQ(dialog.windowTitle(), "BITMAP Class");
    EXPECT_EQ(Control<QLabel>(dialog, CPlacedPropertyDlg::IDC_TITLE)->text(), "PROPERTIES");
    // The link is shown exactly as it was loaded, with the backslash kept.
    EXPECT_EQ(Control<QLineEdit>(dialog, CPlacedPropertyDlg::IDC_LINK)->text(), "Help\\stage.txt");
}

TEST_F(BitmapProperties, AChosenPictureBecomesTheBitmap)
{
    CBitmapPropertyDlg dialog(bitmap);
    chooser.reply = folder.file("Bitmaps/Stage/wide.png");
    Control<QPushButton>(dialog, CBitmapPropertyDlg::IDC_CHOOSE_BITMAP)->click();

    ASSERT_EQ(chooser.asked.size(), 1u);
    const FILEDIALOGREQUEST& asked = chooser.asked.front();
    // The chooser is offered the current relative picture name resolved against the program
    // folder.
    EXPECT_EQ(asked.fileName, folder.file("Bitmaps/red.bmp")) << "the current picture is proposed";
    EXPECT_EQ(asked.folder, folder.path());
    EXPECT_TRUE(asked.mustExist);
    // Every one of these picture extensions must appear in some filter group.
    for (const char* pattern : {"*.bmp", "*.png", "*.jpg", "*.gif", "*.ico", "*.tif"})
        EXPECT_TRUE(Offers(asked, pattern)) << pattern;

    // The bitmap keeps the chooser's absolute path exactly as it was returned.
    EXPECT_EQ(bitmap.GetBitmapName(), *chooser.reply);
    EXPECT_EQ(Name(dialog)->text(), "wide.png");
    // The bitmap's rectangle is resized to the new picture: 40 pixels for wide.png, where red.bmp
    // gave 10.
    EXPECT_EQ(bitmap.m_rcPosition.right - bitmap.m_rcPosition.left, 40);
    EXPECT_TRUE(bitmap.m_bModified);
}

TEST_F(BitmapProperties, ACancelledOrUnreadablePictureChangesNothing)
{
    // The two replies are a cancel (an empty optional) and a file that exists but cannot be read
    // as a picture.
    for (const std::optional<std::string>& reply : {std::optional<std::string>(), std::optional(folder.file("Bitmaps/broken.bmp"))}) {
        CBitmapPropertyDlg dialog(bitmap);
        chooser.reply = reply;
        Control<QPushButton>(dialog, CBitmapPropertyDlg::IDC_CHOOSE_BITMAP)->click();
        // Both the stored name and the label must still show the picture from SetUp, and the
        // object must not be marked modified.
        EXPECT_EQ(bitmap.GetBitmapName(), "Bitmaps\\red.bmp");
        EXPECT_EQ(Name(dialog)->text(), "red.bmp");
        EXPECT_FALSE(bitmap.m_bModified);
    }
}

TEST_F(BitmapProperties, TypingTheLinkSetsItAndMarksTheObjectModified)
{
    CBitmapPropertyDlg dialog(bitmap);
    // The dialog must be visible, because focus, which Type needs, only goes to a shown widget.
    dialog.show();
    auto* link = Control<QLineEdit>(dialog, CPlacedPropertyDlg::IDC_LINK);
    // The flag is checked first so that the modification seen afterwards can only come from the
    // typing.
    ASSERT_FALSE(bitmap.m_bModified);
    Type(link, "Docs\\plan.doc");
    EXPECT_EQ(bitmap.GetLink(), "Docs\\plan.doc");
    EXPECT_TRUE(bitmap.m_bModified);
    // A link longer than the object keeps is refused while typing.
    EXPECT_EQ(link->maxLength(), 4095);
}

TEST_F(BitmapProperties, AChosenLinkFileBecomesTheLink)
{
    CBitmapPropertyDlg dialog(bitmap);
    chooser.reply = folder.file("Docs/plan.doc");
    Control<QPushButton>(dialog, CPlacedPropertyDlg::IDC_CHOOSE_LINK)->click();
    ASSERT_EQ(chooser.asked.size(), 1u);
    // Unlike the picture chooser, the link chooser proposes no file.
    EXPECT_TRUE(chooser.asked.front().fileName.empty());
    EXPECT_TRUE(Offers(chooser.asked.front(), "*.txt"));
    // Offers turns "*.*" into "*", so this checks that an all-files group is present.
    EXPECT_TRUE(Offers(chooser.asked.front(), "*.*"));
    // The scripted reply need not exist; the absolute path becomes the link and is shown without
    // being shortened.
    EXPECT_EQ(bitmap.GetLink(), *chooser.reply);
    EXPECT_EQ(Control<QLineEdit>(dialog, CPlacedPropertyDlg::IDC_LINK)->text().toStdString(), *chooser.reply);
    EXPECT_TRUE(bitmap.m_bModified);
}

class TextboxProperties : public PropertyDialogTest {
protected:
    void SetUp() override
    {
        PropertyDialogTest::SetUp();
        // Each of the four lines must be accepted. The caption line carries a written backslash-n,
        // which GetCaption later returns as a real line break.
        for (const char* line : {"font=Helvetica,12,bold", "caption=Two\\nlines", "textcolor=0x0000ff",
                                 "application=Help\\stage.txt"})
            ASSERT_EQ(textbox.OnLoad(1, Line(line)), 1) << line;
    }
    CParamEdit* Caption(QWidget& dialog) { return Control<CParamEdit>(dialog, CTextboxPropertyDlg::IDC_CAPTION); }
    QLabel* FontName(QWidget& dialog) { return Control<QLabel>(dialog, CTextboxPropertyDlg::IDC_FONT_NAME); }

    // Opens "Edit Textbox" from the dialog and lets `edit` work in it; answers its result.
    static void EditTextbox(CTextboxPropertyDlg& dialog, std::function<void(CEditTextboxDlg&)> edit)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* window = dynamic_cast<CEditTextboxDlg*>(QApplication::activeModalWidget());
            // A failed assertion returns only from this lambda; `shown` then stays false, and the
            // check after the click reports it.
            ASSERT_NE(window, nullptr);
            shown = true;
            edit(*window);
        });
        Control<QPushButton>(dialog, CTextboxPropertyDlg::IDC_EDIT_FONT)->click();
        // The click returns only after the modal window has closed, so `shown` tells whether the
        // queued edit actually ran inside it.
        EXPECT_TRUE(shown);
    }

    CTextboxObject textbox{nullptr};
};

TEST_F(TextboxProperties, ShowsFontCaptionAndLink)
{
    CTextboxPropertyDlg dialog(textbox);
    EXPECT_EQ(dialog.windowTitle(), "TEXTBOX Class");
    EXPECT_EQ(FontName(dialog)->text(), "Helvetica,12,bold");
    // The caption field shows each line break written as "\n", the form in which it was loaded.
    EXPECT_EQ(Caption(dialog)->text(), "Two\\nlines");
    EXPECT_EQ(Control<QLineEdit>(dialog, CPlacedPropertyDlg::IDC_LINK)->text(), "Help\\stage.txt");
}

TEST_F(TextboxProperties, PaintsWithTheFrameworkColours)
{
    CTextboxPropertyDlg dialog(textbox);
    // The edit fields are expected to use this light yellow as their base colour.
    const QColor lightYellow(255, 255, 206);
    // The dialog's window colour and the title's background are taken from the colours of
    // a_GetObject(2) and a_GetObject(3) respectively.
    EXPECT_EQ(dialog.palette().color(QPalette::Window), a_GetObject(2)->color());
    const QPalette title = Control<QLabel>(dialog, CPlacedPropertyDlg::IDC_TITLE)->palette();
    EXPECT_EQ(title.color(QPalette::Window), a_GetObject(3)->color());
    EXPECT_EQ(title.color(QPalette::WindowText), QColor(Qt::white));
    for (QWidget* field : {static_cast<QWidget*>(Caption(dialog)),
                           static_cast<QWidget*>(Control<QLineEdit>(dialog, CPlacedPropertyDlg::IDC_LINK))})
        EXPECT_EQ(field->palette().color(QPalette::Base), lightYellow) << field->objectName().toStdString();
    // Each of these three buttons must use red text on yellow.
    for (int id : {CPlacedPropertyDlg::IDC_CLOSE, CPlacedPropertyDlg::IDC_CHOOSE_LINK, CTextboxPropertyDlg::IDC_EDIT_FONT}) {
        const QPalette button = Control<QPushButton>(dialog, id)->palette();
        EXPECT_EQ(button.color(QPalette::ButtonText), QColor(Qt::red)) << id;
        EXPECT_EQ(button.color(QPalette::Button), QColor(Qt::yellow)) << id;
    }
}

TEST_F(TextboxProperties, ACommittedCaptionIsExecuted)
{
    const struct {
        const char* typed;
        const char* caption;
        const char* shown;
    } cases[] = {
        {"Stage left", "Stage left", "Stage left"},
        {"Front\\nof house", "Front\nof house", "Front\\nof house"},
        {"", "No Text", "No Text"},
    };
    for (const auto& c : cases) {
        CTextboxPropertyDlg dialog(textbox);
        dialog.show();
        // The same textbox is reused in every round and the previous commit marked it modified, so
        // the flag is reset each round.
        textbox.m_bModified = 0;
        Type(Caption(dialog), c.typed);
        // Typing an empty text sends no keys and leaves the old text selected; Backspace removes
        // that selection so that an empty field is committed.
        if (!*c.typed)
            QTest::keyClick(Caption(dialog), Qt::Key_Backspace);
        // Return commits the caption; without it, the typed text only sits in the field.
        QTest::keyClick(Caption(dialog), Qt::Key_Return);
        EXPECT_EQ(textbox.GetCaption(), c.caption) << c.typed;
        EXPECT_EQ(Caption(dialog)->text(), c.shown) << c.typed;
        EXPECT_TRUE(textbox.m_bModified) << c.typed;
    }
}

TEST_F(TextboxProperties, TypingTheLinkSetsItAndMarksTheObjectModified)
{
    CTextboxPropertyDlg dialog(textbox);
    dialog.show();
    Type(Control<QLineEdit>(dialog, CPlacedPropertyDlg::IDC_LINK), "Docs\\rider.txt");
    EXPECT_EQ(textbox.GetLink(), "Docs\\rider.txt");
    EXPECT_TRUE(textbox.m_bModified);
}

TEST_F(TextboxProperties, EditTextboxSetsFontColourAndCaption)
{
    CTextboxPropertyDlg dialog(textbox);
    EditTextbox(dialog, [](CEditTextboxDlg& window) {
        // It opens on the textbox's font, colour and caption.
        EXPECT_EQ(FontTextOf(window.GetCurrentFont()), "Helvetica,12,bold");
        // The colour comes from the "textcolor=0x0000ff" line loaded in SetUp.
        EXPECT_EQ(window.GetColor(), 0x0000FFu);
        auto* text = Control<QPlainTextEdit>(window, CEditTextboxDlg::IDC_TEXT);
        EXPECT_EQ(text->toPlainText(), "Two\\nlines");

        Control<QFontComboBox>(window, CEditTextboxDlg::IDC_FACE)->setEditText("Courier");
        // The style box is indexed by the dialog's style constants, so selecting ITALIC gives the
        // "italic" part of the font text.
        Control<QComboBox>(window, CEditTextboxDlg::IDC_STYLE)->setCurrentIndex(CEditTextboxDlg::ITALIC);
        Control<QComboBox>(window, CEditTextboxDlg::IDC_SIZE)->setEditText("20");
        window.SetColor(0x123456);
        // Both a written "\n" and a typed line break become line breaks.
        text->setPlainText("One\\ntwo\nthree");
        // OK hands the font, colour and text back to the property dialog, which applies them to
        // the textbox.
        Control<QPushButton>(window, IDOK)->click();
    });
    // The font text takes the form face,size,style, built here from the three edited boxes.
    EXPECT_EQ(textbox.GetFontText(), "Courier,20,italic");
    ASSERT_NE(textbox.GetFont(), nullptr);
    EXPECT_EQ(textbox.GetFont()->family(), "Courier");
    EXPECT_EQ(textbox.GetTextColor(), 0x123456u);
    // The written "\n" and the typed line break both end up as real line breaks in the stored
    // caption.
    EXPECT_EQ(textbox.GetCaption(), "One\ntwo\nthree");
    EXPECT_TRUE(textbox.m_bModified);
    EXPECT_EQ(FontName(dialog)->text(), "Courier,20,italic");
    // The property dialog shows each of the three lines separated by a written "\n", the form used
    // in the caption field.
    EXPECT_EQ(Caption(dialog)->text(), "One\\ntwo\\nthree");
}

TEST_F(TextboxProperties, AnEmptyTextInEditTextboxBecomesNoText)
{
    CTextboxPropertyDlg dialog(textbox);
    EditTextbox(dialog, [](CEditTextboxDlg& window) {
        Control<QPlainTextEdit>(window, CEditTextboxDlg::IDC_TEXT)->clear();
        Control<QPushButton>(window, IDOK)->click();
    });
    // A text cleared in "Edit Textbox" is treated like an empty committed caption.
    EXPECT_EQ(textbox.GetCaption(), "No Text");
}

TEST_F(TextboxProperties, CancelInEditTextboxChangesNothing)
{
    CTextboxPropertyDlg dialog(textbox);
    EditTextbox(dialog, [](CEditTextboxDlg& window) {
        Control<QFontComboBox>(window, CEditTextboxDlg::IDC_FACE)->setEditText("Courier");
        window.SetColor(0x123456);
        Control<QPlainTextEdit>(window, CEditTextboxDlg::IDC_TEXT)->setPlainText("changed");
        // Cancel must discard the face, colour and text that were changed above.
        Control<QPushButton>(window, IDCANCEL)->click();
    });
    EXPECT_EQ(textbox.GetFontText(), "Helvetica,12,bold");
    EXPECT_EQ(textbox.GetTextColor(), 0x0000FFu);
    EXPECT_EQ(textbox.GetCaption(), "Two\nlines");
    // The textbox from SetUp was never modified, so the flag stays false after the cancel.
    EXPECT_FALSE(textbox.m_bModified);
    EXPECT_EQ(FontName(dialog)->text(), "Helvetica,12,bold");
    EXPECT_EQ(Caption(dialog)->text(), "Two\\nlines");
}

TEST_F(PropertyDialogTest, TheObjectsShowTheirRegisteredDialogs)
{
    // Registration connects each object class to the dialog that its ShowPropertyDialog opens.
    RegisterPropertyDialogs();
    CBitmapObject bitmap(nullptr);
    CTextboxObject textbox(nullptr);
    const struct {
        CPlacedObject* object;
        const char* title;
    } cases[] = {{&bitmap, "BITMAP Class"}, {&textbox, "TEXTBOX Class"}};
    for (const auto& c : cases) {
        QString shown;
        // ShowPropertyDialog only returns once the dialog closes, so a queued call records the
        // modal dialog's title and clicks Close from inside its loop.
        QTimer::singleShot(0, [&shown] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            shown = dialog->windowTitle();
            Control<QPushButton>(*dialog, CPlacedPropertyDlg::IDC_CLOSE)->click();
        });
        c.object->ShowPropertyDialog();
        EXPECT_EQ(shown, c.title);
    }
    // The runners are reset to empty so that the registration made here does not outlive this
    // test.
    CBitmapObject::SetPropertyDialogRunner({});
    CTextboxObject::SetPropertyDialogRunner({});
}

}  // namespace
