// The textbox: its keyword rows, its lines, its size, the caption editor and its painting.
#include "CKeywordTable.h"
#include "CTextboxObject.h"
#include "DocumentTestFixture.h"
#include "PopupEdit.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTableWidget>

#include <sstream>

namespace {

using doctest::PlacedObjectTest;

// Fixture for one textbox at a time: Make places it, Line feeds it a "keyword=value" line and
// returns whether the line was taken, and the helpers below read back rows and expected sizes.
class TextboxObject : public PlacedObjectTest {
protected:
    // Looks the keyword up in the shared keyword table and has the table's getter write the row's
    // current text into value, so the result is the row's saved form, not the object's member.
    std::string Get(CTextboxObject& box, const char* keyword)
    {
        std::string value;
        CTextboxObject::Keywords().Get(box, CTextboxObject::Keywords().Find(keyword), value);
        return value;
    }

    // What the caption measures in the default font, with the given wrapping width.
    static QSize Measured(const std::string& caption)
    {
        // The 4096 by 4096 box lets a line wrap only past 4096 pixels, so with the captions used
        // here the result is the plain text extent, tabs expanded, that an automatic box must
        // match.
        return QFontMetrics(QFont())
            .boundingRect(QRect(0, 0, 4096, 4096), Qt::TextWordWrap | Qt::TextExpandTabs,
                          QString::fromStdString(caption))
            .size();
    }
};

// One textbox through a sequence of lines: whether each is handled, then the row's value.
struct RowCase {
    // The whole line fed to the box.
    const char* line;
    // What Line must return: 1 when the row takes the value, 0 when it refuses it.
    long handled;
    // The row read back after the line, which differs from the line's keyword only for an unknown
    // keyword.
    const char* keyword;
    // The row's expected text after the line; after a refused line this is whatever the last
    // accepted line of that row left.
    const char* value;
};

// The rows run in order on one box, so a refused line expects the earlier value: "size=12" expects
// "200x50" from the line before it. Colours read back as eight hex digits ("0xceffff" gives
// "0x00ceffff"), a width of 0 reads back as "auto", and "colour" is not a keyword, so the
// textcolor row keeps its value.
const RowCase kRows[] = {
    {"application=C:\\Docs\\plan.doc", 1, "application", "C:\\Docs\\plan.doc"},
    {"caption=two\\nlines\\tand a tab", 1, "caption", "two\\nlines\\tand a tab"},
    {"font=Sans,14,bold", 1, "font", "Sans,14,bold"},
    {"roundrect=Yes", 1, "roundrect", "yes"},
    {"roundrect=1", 0, "roundrect", "yes"},
    {"roundrect=nope", 1, "roundrect", "no"},
    {"size=200x50", 1, "size", "200x50"},
    {"size=12", 0, "size", "200x50"},
    {"size=-5x99999999", 0, "size", "200x50"},
    {"size=40000x10", 0, "size", "200x50"},
    {"size=10x", 0, "size", "200x50"},
    {"size=Automatic", 1, "size", "auto"},
    {"size=0x30", 1, "size", "auto"},
    {"textbackgroundcolor=0xceffff", 1, "textbackgroundcolor", "0x00ceffff"},
    {"textbackgroundcolor=yellow", 0, "textbackgroundcolor", "0x00ceffff"},
    {"textbackgroundcolor=0x1ffffffff", 0, "textbackgroundcolor", "0x00ceffff"},
    {"textbackgroundcolor=NONE", 1, "textbackgroundcolor", "none"},
    {"textcolor=0xff", 1, "textcolor", "0x000000ff"},
    {"textcolor=blue", 1, "textcolor", "0x000000ff"},
    {"layer=1,3", 1, "layer", "1,3"},
    {"colour=0x00", 0, "textcolor", "0x000000ff"},
};

TEST_F(TextboxObject, RowsTakeTheirValuesAndRefuseMalformedOnes)
{
    CTextboxObject& box = *Make<CTextboxObject>("Textbox_1");
    EXPECT_EQ(box.m_dwPlacedKind, 2u);
    for (const RowCase& c : kRows) {
        SCOPED_TRACE(c.line);
        // Trace and modified flag are reset for each row, so every check sees only that row's
        // effects.
        m_trace.clear();
        box.m_bModified = 0;
        EXPECT_EQ(Line(box, c.line), c.handled);
        EXPECT_EQ(Get(box, c.keyword), c.value);
        // Only a taken line marks the box modified; a refused one must leave the flag at 0.
        EXPECT_EQ(box.m_bModified != 0, c.handled == 1);
        if (!c.handled) {
            // A refused line must leave one of these two messages naming the whole line.
            EXPECT_TRUE(m_trace.contains(std::string("Error reading line ") + c.line) ||
                        m_trace.contains(std::string("Not implemented ") + c.line));
        }
    }
    EXPECT_TRUE(m_trace.contains("Textbox Keyword not found: colour"));
    // The caption row keeps the escaped form, while the caption itself holds a real newline and
    // tab.
    EXPECT_EQ(box.GetCaption(), "two\nlines\tand a tab");
    // Each listed layer sets its own bit: layers 1 and 3 give the mask 2 + 8 = 10.
    EXPECT_EQ(box.m_dwLayers, (1u << 1) | (1u << 3));

    // Lines of a file being read do not mark the object modified.
    box.m_bModified = 0;
    // The third argument marks the line as read from a file.
    EXPECT_EQ(Line(box, "caption=read", 1), 1);
    EXPECT_EQ(box.m_bModified, 0);
}

// From the cases: when the buffer already holds text that reads as the current answer ("Yellow"
// for yes, "N" for no), the getter returns 0 and leaves it alone; otherwise it writes "yes" or
// "no" and returns 1.
TEST_F(TextboxObject, RoundRectGetLeavesABufferThatAlreadyHoldsTheAnswer)
{
    CTextboxObject& box = *Make<CTextboxObject>("Textbox_1");
    const auto& table = CTextboxObject::Keywords();
    const auto& row = table.Row(table.Find("roundrect"));
    struct Case {
        const char* set;
        const char* buffer;
        BOOL answer;
        const char* after;
    } cases[] = {
        {"roundrect=y", "", 1, "yes"},    {"roundrect=y", "Yellow", 0, "Yellow"},
        {"roundrect=y", "no", 1, "yes"},  {"roundrect=n", "N", 0, "N"},
        {"roundrect=n", "yes", 1, "no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.set) + " over \"" + c.buffer + "\"");
        ASSERT_EQ(Line(box, c.set), 1);
        // The buffer is zeroed to its full request size and then seeded with the case's earlier
        // text.
        std::array<char, REQUEST_TEXT_SIZE> buffer{};
        strcpy(buffer.data(), c.buffer);
        REQUESTITEM request;
        request.dwOperation = REQ_GET;
        request.dwType = TYPE_TEXT;
        request.pValue = buffer.data();
        // The row's handler is called directly so its return value can be seen.
        EXPECT_EQ(row.handler(&request, &box), c.answer);
        EXPECT_STREQ(buffer.data(), c.after);
    }
}

TEST_F(TextboxObject, SavedLinesReadBackIntoAnEqualTextbox)
{
    // A zero-size box at 10,20, so its size comes from what it shows.
    CTextboxObject& box = *Make<CTextboxObject>("Textbox_1", RECT{10, 20, 10, 20});
    // Quotes, tab, newline, semicolon and equals sign, padded with digits to exactly 4000
    // characters, all of which escaping and saving must carry through unchanged.
    std::string caption = "He said \"hi\",\tthen\nleft; 'quoted' = fine\n";
    while (caption.size() < 4000)
        caption += "0123456789 ";
    caption.resize(4000);
    ASSERT_EQ(Line(box, "caption=" + CTextboxObject::EscapeCaption(caption)), 1);
    for (const char* line : {"font=Sans,11,italic", "application=/opt/files/plan.txt", "roundrect=yes",
                             "size=300x60", "textcolor=0x00112233", "textbackgroundcolor=0x00abcdef", "layer=0,2"})
        ASSERT_EQ(Line(box, line), 1) << line;
    ASSERT_EQ(box.GetCaption(), caption);

    const std::string saved = Saved(box);
    std::istringstream lines(saved);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    // The header line gives the position rectangle and the name; getline stops at the '\n' of
    // "\r\n", so the '\r' stays on the line.
    EXPECT_EQ(line, "textbox=" + a_GetRectString(box.m_rcPosition) + ",Textbox_1\r");
    EXPECT_EQ(saved.find("layer"), std::string::npos) << "the layer set is written by the document";

    CTextboxObject& copy = *Make<CTextboxObject>("Textbox_2", RECT{10, 20, 10, 20});
    int count = 0;
    while (std::getline(lines, line)) {
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        // Each further line starts with "Textbox_1*"; rfind at 0 only matches that prefix.
        ASSERT_EQ(line.rfind("Textbox_1*", 0), 0u) << line;
        // The prefix is stripped and the rest read into the second box as a line from a file.
        EXPECT_EQ(Line(copy, line.substr(strlen("Textbox_1*")), 1), 1) << line;
        ++count;
    }
    // Eight rows: application, bitmap, caption, font, roundrect, size, textbackgroundcolor and
    // textcolor. Bitmap is written even though it was never set.
    EXPECT_EQ(count, 8) << "one line for each saved row";
    EXPECT_EQ(copy.GetCaption(), caption);
    EXPECT_EQ(copy.GetFontText(), "Sans,11,italic");
    EXPECT_EQ(copy.GetLink(), "/opt/files/plan.txt");
    EXPECT_TRUE(copy.IsRoundRect());
    EXPECT_EQ(copy.GetTextColor(), 0x00112233u);
    EXPECT_EQ(copy.GetBackgroundColor(), 0x00abcdefu);
    EXPECT_EQ(copy.GetFixedWidth(), 300);
    EXPECT_EQ(copy.GetFixedHeight(), 60);
    // The layers were not saved, so the copy keeps an empty set.
    EXPECT_EQ(copy.m_dwLayers, 0u);
    // Both boxes start at 10,20 and take the fixed size 300x60, so their far corners must agree.
    EXPECT_EQ(copy.m_rcPosition.right, box.m_rcPosition.right);
    EXPECT_EQ(copy.m_rcPosition.bottom, box.m_rcPosition.bottom);
}

TEST_F(TextboxObject, ValuesTooLongToSaveWholeAreRefused)
{
    CTextboxObject& box = *Make<CTextboxObject>("Textbox_1");
    ASSERT_EQ(Line(box, "caption=kept"), 1);
    const RECT before = box.m_rcPosition;
    m_trace.clear();
    // A 1 MiB caption is refused whole: caption and rectangle stay as they were.
    EXPECT_EQ(Line(box, "caption=" + std::string(1024 * 1024, 'x')), 0);
    EXPECT_EQ(box.GetCaption(), "kept");
    EXPECT_EQ(box.m_rcPosition.right, before.right);
    EXPECT_TRUE(m_trace.contains("refused"));

    // Tabs in the value take two characters once saved: the saved form must fit as well.
    EXPECT_EQ(Line(box, "caption=" + std::string(4000, '\t')), 0);
    EXPECT_EQ(box.GetCaption(), "kept");

    // A link of exactly VALUE_LIMIT characters is taken and saved whole; one more character is
    // refused and the old link stays.
    const std::string link(CKeywordTable<CTextboxObject>::VALUE_LIMIT, 'L');
    EXPECT_EQ(Line(box, "application=" + link), 1);
    EXPECT_NE(Saved(box).find("Textbox_1*application=" + link + "\r\n"), std::string::npos);
    EXPECT_EQ(Line(box, "application=" + link + "L"), 0);
    EXPECT_EQ(box.GetLink(), link);
}

TEST_F(TextboxObject, TheBoxFollowsTheTextAFixedSizeAndThePicture)
{
    CTextboxObject& box = *Make<CTextboxObject>("Textbox_1", RECT{5, 7, 5, 7});
    // Width and height of the box, measured from its fixed origin 5,7.
    const auto size = [&] { return QSize(box.m_rcPosition.right - 5, box.m_rcPosition.bottom - 7); };

    ASSERT_EQ(Line(box, "caption=Short\\nand\\tsecond line"), 1);
    const QSize text = Measured("Short\nand\tsecond line");
    EXPECT_EQ(size(), text);
    EXPECT_EQ(box.GetTextExtent().right, text.width());

    // A fixed size acts as a least size: wider text widens only the width, more lines raise only
    // the height.
    ASSERT_EQ(Line(box, "size=200x50"), 1);
    EXPECT_EQ(size(), QSize(200, 50));
    ASSERT_EQ(Line(box, "caption=" + std::string(60, 'W')), 1);
    EXPECT_GT(size().width(), 200);
    EXPECT_EQ(size().height(), 50);
    ASSERT_EQ(Line(box, "caption=a\\nb\\nc\\nd\\ne\\nf"), 1);
    EXPECT_EQ(size().width(), 200);
    EXPECT_GT(size().height(), 50);

    ASSERT_EQ(Line(box, "size=auto"), 1);
    ASSERT_EQ(Line(box, "caption=x"), 1);
    QImage picture(300, 120, QImage::Format_RGB32);
    picture.fill(Qt::green);
    // A picture sets the box to its own size, 300x120; the empty "bitmap=" line removes it and the
    // box follows the text again.
    ASSERT_EQ(Line(box, "bitmap=" + Picture("under.png", picture)), 1);
    EXPECT_EQ(size(), QSize(300, 120));
    ASSERT_EQ(Line(box, "bitmap="), 1);
    EXPECT_EQ(size(), Measured("x"));

    // A picture that can not be read changes nothing.
    ASSERT_EQ(Line(box, "bitmap=" + Picture("under.png", picture)), 1);
    // The missing file is refused; the earlier name and size stay.
    EXPECT_EQ(Line(box, "bitmap=Bitmaps\\missing.png"), 0);
    EXPECT_EQ(box.GetBitmapName(), "Bitmaps\\under.png");
    EXPECT_EQ(size(), QSize(300, 120));
}

TEST_F(TextboxObject, OnlyATextboxOnTheActiveLayerRepaintsTheView)
{
    CTextboxObject& box = *Make<CTextboxObject>("Textbox_1", RECT{10, 10, 10, 10});
    ASSERT_EQ(Line(box, "layer=2"), 1);
    ASSERT_EQ(Line(box, "size=100x40"), 1);

    // The box lives on layer 2 while layer 1 is active, so resizing it must neither rebuild nor
    // update the view.
    m_root.SetActiveLayer(1);
    m_view.Clear();
    ASSERT_EQ(Line(box, "size=60x20"), 1);
    EXPECT_TRUE(m_view.rebuilt.empty());
    EXPECT_TRUE(m_view.updated.empty());

    m_root.SetActiveLayer(2);
    ASSERT_EQ(Line(box, "size=100x40"), 1);
    ASSERT_EQ(Line(box, "size=60x20"), 1);
    ASSERT_FALSE(m_view.rebuilt.empty());
    const RECT area = m_view.rebuilt.back();
    // The rebuilt area joins the old rectangle 10,10,110,50 and the new one 10,10,70,30, giving
    // 10,10,110,50.
    EXPECT_EQ(std::vector<int>({area.left, area.top, area.right, area.bottom}), std::vector<int>({10, 10, 110, 50}))
        << "the old and the new rectangle";
    EXPECT_EQ(m_view.updated.back(), &box);
}

// What the station does not show still changed: the view is told where, for whoever draws the
// other layers; a new layer set changes the pictures of layers the view may not show.
TEST_F(TextboxObject, ATextboxOffTheActiveLayerTellsTheViewWhereItChanged)
{
    CTextboxObject& box = *Make<CTextboxObject>("Textbox_1", RECT{10, 10, 10, 10});
    ASSERT_EQ(Line(box, "layer=2"), 1);
    ASSERT_EQ(Line(box, "size=100x40"), 1);
    const auto sides = [](const RECT& r) { return std::vector<int>{r.left, r.top, r.right, r.bottom}; };

    m_root.SetActiveLayer(1);
    m_view.Clear();
    ASSERT_EQ(Line(box, "size=60x20"), 1);
    // Off the active layer, each resize is reported once as a page change covering old and new
    // rectangles.
    ASSERT_EQ(m_view.pageChanges.size(), 1u);
    EXPECT_EQ(sides(m_view.pageChanges.back()), std::vector<int>({10, 10, 110, 50})) << "the old and the new rectangle";
    EXPECT_TRUE(m_view.rebuilt.empty());

    // Moving the box to another layer is itself reported, as its current rectangle 10,10,70,30.
    ASSERT_EQ(Line(box, "layer=1"), 1);
    ASSERT_EQ(m_view.pageChanges.size(), 2u);
    EXPECT_EQ(sides(m_view.pageChanges.back()), std::vector<int>({10, 10, 70, 30}));

    m_root.SetActiveLayer(2);
    m_view.Clear();
    ASSERT_EQ(Line(box, "layer=2"), 1);
    ASSERT_EQ(Line(box, "size=100x40"), 1);
    // The one page change comes from the layer line; the resize on the active layer goes to the
    // rebuilt list instead.
    EXPECT_EQ(m_view.pageChanges.size(), 1u) << "on the active layer the view recomposes it instead";
    EXPECT_FALSE(m_view.rebuilt.empty());
}

TEST_F(TextboxObject, PopupEditorChangesTheCaptionItCanHoldWhole)
{
    CTextboxObject& box = *Make<CTextboxObject>("Textbox_1", RECT{40, 30, 40, 30});
    ASSERT_EQ(Line(box, "caption=Old"), 1);
    // With the view scrolled by 10,5, the box at 40,30 shows at 30,25, which is where the field
    // must be placed.
    m_view.scroll = QPoint(10, 5);
    std::vector<std::string> shown;
    RECT field;
    // The answers in order: accept "New text", cancel, accept an empty text, cancel.
    std::deque<std::pair<int, std::string>> answers{{1, "New text"}, {0, "ignored"}, {1, ""}, {0, "ignored"}};
    // The handler records the text it was offered, writes its answer back and returns the accept
    // flag; the earlier handler is put back at the end.
    POPUPEDITHANDLER previous = a_SetPopupEditHandler([&](POPUPSTRUCT& popup) {
        shown.push_back(popup.szText);
        field = popup.rcField;
        auto [accept, text] = answers.front();
        answers.pop_front();
        snprintf(popup.szText, sizeof popup.szText, "%s", text.c_str());
        return accept;
    });

    box.m_bModified = 0;
    box.EditCaption();
    EXPECT_EQ(box.GetCaption(), "New text");
    EXPECT_NE(box.m_bModified, 0);
    EXPECT_EQ(std::vector<int>({field.left, field.top}), std::vector<int>({30, 25})) << "the field where it shows";
    QWidget page;  // the view's window, where the page shows on the screen
    page.move(100, 50);
    m_root.m_hWnd = &page;
    box.EditCaption();
    m_root.m_hWnd = nullptr;
    const QPoint corner = page.mapToGlobal(QPoint(30, 25));
    // Makes sure the window really moved on the screen, so the next check tells screen and page
    // coordinates apart.
    ASSERT_NE(corner, QPoint(30, 25));
    EXPECT_EQ(std::vector<int>({field.left, field.top}), std::vector<int>({corner.x(), corner.y()}));
    EXPECT_EQ(field.right - field.left, box.m_rcPosition.right - box.m_rcPosition.left);
    box.EditCaption();
    // An accepted empty text becomes "No Text".
    EXPECT_EQ(box.GetCaption(), "No Text");
    box.EditCaption();
    EXPECT_EQ(box.GetCaption(), "No Text") << "cancelled";
    EXPECT_EQ(shown, (std::vector<std::string>{"Old", "New text", "New text", "No Text"}));

    const std::string longCaption(128, 'c');
    ASSERT_EQ(Line(box, "caption=" + longCaption), 1);
    m_trace.clear();
    // The 128-character caption is longer than the popup is allowed to cut, so no popup is shown,
    // the caption stays, and the trace points to the property dialog.
    box.EditCaption();
    EXPECT_EQ(shown.size(), 4u) << "no popup for a caption it would cut";
    EXPECT_EQ(box.GetCaption(), longCaption);
    EXPECT_TRUE(m_trace.contains("property dialog"));
    a_SetPopupEditHandler(std::move(previous));
}

TEST_F(TextboxObject, PropertyListShowsEverySavedRow)
{
    CTextboxObject& box = *Make<CTextboxObject>("Textbox_1");
    ASSERT_EQ(Line(box, "caption=a\\tb"), 1);
    ASSERT_EQ(Line(box, "layer=4"), 1);
    QTableWidget list;
    // The table widget stands in as the list window, passed as a handle cast to long.
    box.OnSaveToListCtrl(0, reinterpret_cast<long>(static_cast<HWND>(&list)));
    std::vector<std::string> keywords;
    for (int row = 0; row < list.rowCount(); ++row)
        keywords.push_back(list.item(row, 0)->text().toStdString());
    // The rows come in alphabetical order, and there is no layer row even though a layer was set.
    EXPECT_EQ(keywords, (std::vector<std::string>{"application", "bitmap", "caption", "font", "roundrect", "size",
                                                  "textbackgroundcolor", "textcolor"}));
    // Row 2 is caption, and its value shows in escaped form.
    EXPECT_EQ(list.item(2, 1)->text().toStdString(), "a\\tb");
}

// ---- painting -------------------------------------------------------------------------------

class TextboxPainting : public TextboxObject {
protected:
    // Paints on a white 200x120 page, clipped to the area, so only the area can change and a
    // partial paint can be compared with a whole one.
    QImage Paint(CTextboxObject& box, const RECT& area)
    {
        QImage page(200, 120, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter dc(&page);
        dc.setClipRect(QRect(area.left, area.top, area.right - area.left, area.bottom - area.top));
        box.Draw(dc, area);
        return page;
    }
};

TEST_F(TextboxPainting, BackgroundFillsTheBoxSquareOrRounded)
{
    CTextboxObject& box = *Make<CTextboxObject>("Textbox_1", RECT{20, 10, 20, 10});
    for (const char* line : {"caption=", "size=100x60", "textbackgroundcolor=0x000000ff", "textcolor=0x00ff0000"})
        ASSERT_EQ(Line(box, line), 1);
    const RECT& all = box.m_rcPosition;

    QImage page = Paint(box, all);
    EXPECT_EQ(page.pixelColor(20, 10), QColor(Qt::red)) << "COLORREF 0x0000ff is red";
    // The box covers pixels 20 to 119 and 10 to 69, so these are its inner corners and the next
    // two lie just outside.
    EXPECT_EQ(page.pixelColor(119, 69), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(19, 10), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(120, 70), QColor(Qt::white));

    ASSERT_EQ(Line(box, "roundrect=yes"), 1);
    page = Paint(box, all);
    // Rounding leaves the corner pixel white while the centre and the middle of the left edge stay
    // filled.
    EXPECT_EQ(page.pixelColor(20, 10), QColor(Qt::white)) << "the corner is rounded off";
    EXPECT_EQ(page.pixelColor(70, 40), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(25, 40), QColor(Qt::red));

    ASSERT_EQ(Line(box, "textbackgroundcolor=none"), 1);
    page = Paint(box, all);
    EXPECT_EQ(page.pixelColor(70, 40), QColor(Qt::white));
}

TEST_F(TextboxPainting, APartRepaintedAloneMatchesTheWhole)
{
    CTextboxObject& box = *Make<CTextboxObject>("Textbox_1", RECT{20, 10, 20, 10});
    for (const char* line : {"caption=Wide text\\nover two lines", "textcolor=0x00000000", "textbackgroundcolor=none"})
        ASSERT_EQ(Line(box, line), 1);
    const RECT all = box.m_rcPosition;
    // The lower half, from the middle row down; its paint must match the same pixels of the whole
    // paint.
    const RECT lowerHalf{all.left, (all.top + all.bottom) / 2, all.right, all.bottom};
    const QImage whole = Paint(box, all);
    const QImage part = Paint(box, lowerHalf);
    const QRect compared(lowerHalf.left, lowerHalf.top, lowerHalf.right - lowerHalf.left,
                         lowerHalf.bottom - lowerHalf.top);
    EXPECT_EQ(part.copy(compared), whole.copy(compared));
    QImage blank(compared.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_NE(whole.copy(compared), blank) << "text was drawn";
}

TEST_F(TextboxPainting, APictureIsCentredWithoutBackground)
{
    CTextboxObject& box = *Make<CTextboxObject>("Textbox_1", RECT{20, 10, 20, 10});
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    picture.setPixelColor(0, 0, Qt::green);
    for (std::string line : {std::string("caption="), std::string("size=100x60"),
                             std::string("textbackgroundcolor=0x000000ff"), "bitmap=" + Picture("p.png", picture)})
        ASSERT_EQ(Line(box, line), 1) << line;
    const QImage page = Paint(box, box.m_rcPosition);
    // Box 20,10 100x60: the picture's corner at 20 + 50 - 20, 10 + 30 - 10.
    EXPECT_EQ(page.pixelColor(50, 30), QColor(Qt::green));
    EXPECT_EQ(page.pixelColor(51, 31), QColor(Qt::blue));
    // 21,11 lies inside the box but outside the picture, so it shows that the red background was
    // not drawn.
    EXPECT_EQ(page.pixelColor(21, 11), QColor(Qt::white)) << "no fill under a picture";
}

}  // namespace
