// "Edit Textbox" (font, colour and text of a textbox), the font text of a font record, and the
// folder the file choosers start in.
#include "CEditTextboxDlg.h"
#include "CMessageBox.h"
#include "FileChooser.h"
#include "FontText.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Builds a font sized in points with a given weight and italic flag, the input that FontTextOf
// turns into "face,points" with optional ",bold" and ",italic".
QFont Record(const char* face, double points, QFont::Weight weight = QFont::Normal, bool italic = false)
{
    QFont font(face);
    font.setPointSizeF(points);
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

// Builds a font sized in pixels; the cases below expect 72 points for 96 pixels, so 16 pixels give
// 12 points, 15 give 11.25 and 1 gives 0.75, both rounded to a whole point.
QFont PixelRecord(const char* face, int pixels)
{
    QFont font(face);
    font.setPixelSize(pixels);
    return font;
}

struct FontCase {
    QFont record;
    const char* text;
};

}  // namespace

// Sizes round to the nearest whole point with a half going up, so 10.5 reads as 11 and 10.4 as 10;
// 4000 points is cut down to 1000.
TEST(FontText, NamesFaceWholePointsAndStyles)
{
    const FontCase cases[] = {
        {Record("Arial", 12), "Arial,12"},
        {Record("Arial", 12, QFont::Bold, true), "Arial,12,bold,italic"},
        {Record("Courier New", 9, QFont::Normal, true), "Courier New,9,italic"},
        {Record("Arial", 10.5), "Arial,11"},
        {Record("Arial", 10.4), "Arial,10"},
        // Fonts sized in pixels count 96 pixels to the inch.
        {PixelRecord("Arial", 16), "Arial,12"},
        {PixelRecord("Arial", 15), "Arial,11"},
        {PixelRecord("Arial", 1), "Arial,1"},
        // Bold from the weight "bold" up; a semibold face stays regular.
        {Record("Arial", 8, QFont::DemiBold), "Arial,8"},
        {Record("Arial", 8, QFont::Black), "Arial,8,bold"},
        // The framework takes 1 to 1000 points.
        {Record("Arial", 4000), "Arial,1000"},
    };
    for (const FontCase& c : cases)
        EXPECT_EQ(FontTextOf(c.record), c.text) << c.record.toString().toStdString();
}

// A font text turned into a font and back must come out unchanged, and a null font gives the
// application font instead of failing.
TEST(FontText, ShapesFontRoundTripAndNoFontStartsFromTheApplicationFont)
{
    for (const char* text : {"Courier,9", "Times,14,bold", "Helvetica,20,bold,italic"})
        EXPECT_EQ(FontTextOf(FontRecordOf(a_GetFont(text))), text);
    EXPECT_EQ(FontRecordOf(nullptr), QApplication::font());
}

// Each test gets a fresh dialog opened on a 14 point bold italic font whose face is not installed.
class EditTextbox : public ::testing::Test {
protected:
    EditTextbox() : dialog(Record("No Such Face", 14, QFont::Bold, true)) {}

    // Finds a control by its object name, which is the decimal text of its id; a missing control
    // fails the test and returns null.
    template <typename Widget>
    Widget* Control(int id)
    {
        auto* control = dialog.findChild<Widget*>(QString::number(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    QPlainTextEdit* Text() { return Control<QPlainTextEdit>(CEditTextboxDlg::IDC_TEXT); }
    QPushButton* Ok() { return Control<QPushButton>(IDOK); }

    CEditTextboxDlg dialog;
};

// An empty text is shown as the placeholder "Text" in the edit control, while GetText still
// returns the empty text it was given.
TEST_F(EditTextbox, OpensOnTheRecordWithTextForAnEmptyText)
{
    EXPECT_EQ(dialog.windowTitle(), "Edit Textbox");
    EXPECT_EQ(Text()->toPlainText(), "Text");
    EXPECT_EQ(dialog.GetText(), "");
    // A face that is not installed is shown and given back as it was.
    EXPECT_EQ(Control<QFontComboBox>(CEditTextboxDlg::IDC_FACE)->currentText(), "No Such Face");
    EXPECT_EQ(Control<QComboBox>(CEditTextboxDlg::IDC_STYLE)->currentText(), "Bold Italic");
    EXPECT_EQ(Control<QComboBox>(CEditTextboxDlg::IDC_SIZE)->currentText(), "14");
    EXPECT_EQ(FontTextOf(dialog.GetCurrentFont()), "No Such Face,14,bold,italic");

    // The backslash and the n stay two plain characters; SetText does not turn them into a line
    // break.
    dialog.SetText("Two\\nlines");
    EXPECT_EQ(Text()->toPlainText(), "Two\\nlines");
}

TEST_F(EditTextbox, ChosenFaceStyleAndSizeMakeTheFont)
{
    Control<QFontComboBox>(CEditTextboxDlg::IDC_FACE)->setEditText("Other Face");
    Control<QComboBox>(CEditTextboxDlg::IDC_STYLE)->setCurrentIndex(CEditTextboxDlg::ITALIC);
    Control<QComboBox>(CEditTextboxDlg::IDC_SIZE)->setEditText("36");
    EXPECT_EQ(FontTextOf(dialog.GetCurrentFont()), "Other Face,36,italic");
    Control<QComboBox>(CEditTextboxDlg::IDC_STYLE)->setCurrentIndex(CEditTextboxDlg::REGULAR);
    EXPECT_EQ(FontTextOf(dialog.GetCurrentFont()), "Other Face,36");
}

// Runs the dialog modally once for OK and once for Cancel; in both outcomes GetText returns the
// edited text, real line break included.
TEST_F(EditTextbox, TheTextIsTakenWhenTheWindowClosesWithOkOrCancel)
{
    for (const int result : {int(QDialog::Accepted), int(QDialog::Rejected)}) {
        dialog.SetText("before");
        // A zero delay single shot only runs once exec has started its event loop, so by then the
        // dialog is the active modal widget.
        QTimer::singleShot(0, [this, result] {
            ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
            Text()->setPlainText("after\nall");
            result == QDialog::Accepted ? Ok()->click() : Control<QPushButton>(IDCANCEL)->click();
        });
        EXPECT_EQ(dialog.exec(), result);
        EXPECT_EQ(dialog.GetText(), "after\nall") << result;
    }
}

// Colours are read as 0xBBGGRR values, so 0x0000FF is the listed red and 0x800000 the listed navy.
TEST_F(EditTextbox, ListedAndCustomColours)
{
    auto* colors = Control<QComboBox>(CEditTextboxDlg::IDC_COLOR);
    const int listed = colors->count();
    // A colour not in the list selects a single "Custom" entry, added once and reused, so the
    // count grows by one at most.
    dialog.SetColor(0x0000FF);
    EXPECT_EQ(colors->currentText(), "Red");
    dialog.SetColor(0x123456);
    EXPECT_EQ(colors->currentText(), "Custom");
    EXPECT_EQ(dialog.GetColor(), 0x123456u);
    // A second custom colour takes the place of the first.
    dialog.SetColor(0x654321);
    EXPECT_EQ(colors->count(), listed + 1);
    EXPECT_EQ(dialog.GetColor(), 0x654321u);
    colors->setCurrentIndex(colors->findText("Navy"));
    EXPECT_EQ(dialog.GetColor(), 0x800000u);
}

// OK is enabled only for a size that is a whole number from 1 to 1000 and a face that is neither
// empty nor holds a comma, since a comma would split the font text.
TEST_F(EditTextbox, OkOnlyForAFontTheFontTextCanName)
{
    struct Case {
        const char* face;
        const char* size;
        bool ok;
    } cases[] = {
        {"Arial", "12", true}, {"Arial", "1000", true},   {"Arial", "0", false},     {"Arial", "1001", false},
        {"Arial", "", false},  {"Arial", "twelve", false}, {"", "12", false}, {"Arial,bold", "12", false},
    };
    for (const Case& c : cases) {
        Control<QFontComboBox>(CEditTextboxDlg::IDC_FACE)->setEditText(c.face);
        Control<QComboBox>(CEditTextboxDlg::IDC_SIZE)->setEditText(c.size);
        EXPECT_EQ(Ok()->isEnabled(), c.ok) << c.face << " / " << c.size;
    }
}

// The limit counts the text as stored in one line, where each line break or tab takes two
// characters, so limit minus one x plus a tab comes to one more than the limit.
TEST_F(EditTextbox, OkOnlyForATextTheCaptionLineHolds)
{
    const int limit = int(CEditTextboxDlg::TEXT_LIMIT);
    const struct {
        QString text;
        bool ok;
    } cases[] = {
        {QString(limit, 'x'), true},
        {QString(limit + 1, 'x'), false},
        // A line break or a tab goes into the line as two characters.
        {QString(limit - 2, 'x') + "\n", true},
        {QString(limit - 1, 'x') + "\n", false},
        {QString(limit - 1, 'x') + "\t", false},
    };
    for (const auto& c : cases) {
        Text()->setPlainText(c.text);
        EXPECT_EQ(Ok()->isEnabled(), c.ok) << c.text.size();
    }
}

// The chooser starts in the Work subfolder of the program folder if it exists, else in the folder
// of the current document, else in the program folder; the previous document path is put back at
// the end.
TEST(FileChooser, StartsInWorkThenTheProjectFolderThenTheProgramFolder)
{
    TempProgramFolder folder;
    const std::string previousDocument = a_GetDocumentPath();
    EXPECT_EQ(DefaultChooserFolder(), folder.path());

    std::filesystem::create_directories(folder.file("Projects/Stage"));
    a_SetDocumentPath(folder.file("Projects/Stage/main.pn"));
    EXPECT_EQ(DefaultChooserFolder(), folder.file("Projects/Stage"));

    std::filesystem::create_directories(folder.file("Work"));
    EXPECT_EQ(DefaultChooserFolder(), folder.file("Work"));
    a_SetDocumentPath(previousDocument);
}
