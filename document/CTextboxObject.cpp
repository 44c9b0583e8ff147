/*
 * Implements the textbox: each keyword row answers a text get with the saved form of one setting,
 * or applies a text set and returns 1, or 0 when the text is refused. Caption, font, fixed size
 * and picture changes go through ChangeSize, which calls CalcSize, moves the right and bottom
 * edges and redraws the old rectangle. Colour and corner changes only redraw. CalcSize also stores
 * the caption's measured extent in m_rcText, and Draw centres text by that extent, so Draw relies
 * on CalcSize having run after the last caption or font change.
 */
#include "CTextboxObject.h"

#include "CDocumentView.h"
#include "ColorConversion.h"
#include "KeloBitmap.h"
#include "PopupEdit.h"
#include "RectConversion.h"
#include "TextRequest.h"
#include "WindowFunctions.h"
#include "basalt.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStringList>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <strings.h>

namespace {

// Word wrap at the box's width, tabs expanded, '&' shown as it is.
constexpr int TEXT_FLAGS = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;
// Width and height of the ellipse that rounds the background's corners.
constexpr int CORNER = 10;
// The measuring width without a screen.
constexpr int NO_SCREEN_SIDE = 4096;

// Where the caption may wrap when it is measured: the whole desktop, over every screen.
QRect VirtualScreen()
{
    // A default QRect is null, so uniting it with the first screen gives that screen's geometry.
    QRect desktop;
    // Screens are only asked for under a QGuiApplication; a core-only application, or none at all,
    // gives a null cast and no screens.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        for (const QScreen* screen : QGuiApplication::screens())
            desktop = desktop.united(screen->geometry());
    // No screen, or screens without area, fall back to a 4096 by 4096 square.
    if (desktop.isEmpty())
        return QRect(0, 0, NO_SCREEN_SIDE, NO_SCREEN_SIDE);
    // Only the size matters, since the caption wraps at this width; two 1920x1080 screens side by
    // side give (0, 0, 3840, 1080).
    return QRect(0, 0, desktop.width(), desktop.height());
}

// "0x" and a hexadecimal number of 32 bits at most.
bool ReadHexColour(const char* text, COLORREF& colour)
{
    // The "0x" must come first and at least one hex digit must follow, so "0x" and "ff" are
    // refused; the checks stop at the first mismatch, so nothing past the terminator is read.
    if (text[0] != '0' || text[1] != 'x' || !isxdigit(static_cast<unsigned char>(text[2])))
        return false;
    errno = 0;
    // Parsing stops at the first non-hex character, so "0xFFzz" reads as 0xFF.
    const unsigned long long value = strtoull(text + 2, nullptr, 16);
    // More than 32 bits is refused, for example "0x100000000"; the colour is then left unchanged.
    if (errno == ERANGE || value > 0xFFFFFFFFull)
        return false;
    colour = COLORREF(value);
    return true;
}

// A decimal number in 0..limit at `p`; advances `p`.
bool ReadSide(const char*& p, int limit, int& side)
{
    char* end = nullptr;
    errno = 0;
    // strtol skips leading blanks and takes a sign; a negative value is refused below.
    const long value = strtol(p, &end, 10);
    // end equal to p means no digits were read; `p` and `side` change only on success.
    if (end == p || errno == ERANGE || value < 0 || value > limit)
        return false;
    side = int(value);
    p = end;
    return true;
}

// Words wider than the box end in an ellipsis instead of running out of it.
QString ElideLongWords(const QString& text, const QFontMetrics& metrics, int width)
{
    // Only single words are shortened: a line splits at spaces, not tabs, so a 300-pixel word in a
    // 200-pixel box becomes its prefix and an ellipsis, while the other words stay whole.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        QStringList words = line.split(QLatin1Char(' '));
        for (QString& word : words)
            if (metrics.horizontalAdvance(word) > width)
                word = metrics.elidedText(word, Qt::ElideRight, width);
        line = words.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

CTextboxObject::CTextboxObject(CDocumentView* ownerView) : CKeywordObject(ownerView) { m_dwPlacedKind = KIND; }

const CKeywordTable<CTextboxObject>& CTextboxObject::Keywords()
{
    using T = CTextboxObject;
    // Searched row by row, in this order.
    static const KEYWORDENTRY_T<T> rows[] = {
        {"application", [](REQUESTITEM* r, T* o) -> BOOL { return o->LinkRow(r); }, KW_SAVED},
        {"bitmap", [](REQUESTITEM* r, T* o) -> BOOL { return o->BitmapRow(r); }, KW_SAVED},
        {"caption", [](REQUESTITEM* r, T* o) -> BOOL { return o->CaptionRow(r); }, KW_SAVED},
        {"font", [](REQUESTITEM* r, T* o) -> BOOL { return o->FontRow(r); }, KW_SAVED},
        {"layer", [](REQUESTITEM* r, T* o) -> BOOL { return o->LayerRow(r); }, KW_COMMAND},
        {"roundrect", [](REQUESTITEM* r, T* o) -> BOOL { return o->RoundRectRow(r); }, KW_SAVED},
        {"size", [](REQUESTITEM* r, T* o) -> BOOL { return o->SizeRow(r); }, KW_SAVED},
        {"textbackgroundcolor", [](REQUESTITEM* r, T* o) -> BOOL { return o->BackgroundColorRow(r); }, KW_SAVED},
        {"textcolor", [](REQUESTITEM* r, T* o) -> BOOL { return o->TextColorRow(r); }, KW_SAVED},
        {nullptr, nullptr, 0},
    };
    // The table is built once, on the first call, from the static rows above.
    static const CKeywordTable<T> table(rows);
    return table;
}

// ---- lines ----------------------------------------------------------------------------------

std::string CTextboxObject::EscapeCaption(const std::string& caption)
{
    std::string text;
    text.reserve(caption.size());
    // Only LF and TAB are escaped; a backslash is copied as it is.
    for (char c : caption) {
        if (c == '\n')
            text += "\\n";
        else if (c == '\t')
            text += "\\t";
        else
            text += c;
    }
    return text;
}

std::string CTextboxObject::UnescapeCaption(const std::string& text)
{
    std::string caption;
    caption.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a backslash followed by 'n' or 't' turns back into LF or TAB; a trailing backslash
        // or any other pair stays as written.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 't')) {
            caption += text[i + 1] == 'n' ? '\n' : '\t';
            ++i;
        } else {
            caption += text[i];
        }
    }
    return caption;
}

BOOL CTextboxObject::CaptionRow(REQUESTITEM* request)
{
    // A get answers with the escaped caption, so the saved line holds no line end.
    if (IsTextGet(request))
        return PutText(request, EscapeCaption(m_caption));
    if (!IsTextSet(request))
        return 0;
    std::string caption = UnescapeCaption(TextOf(request));
    // The limit applies to the saved, escaped length: each LF or TAB counts two, so ten characters
    // with two LFs count twelve.
    const size_t saved = EscapeCaption(caption).size();
    if (saved > CKeywordTable<CTextboxObject>::VALUE_LIMIT) {
        TRACE("Textbox %s: a caption of %zu characters is refused, the limit is %zu\n", GetName(), saved,
              CKeywordTable<CTextboxObject>::VALUE_LIMIT);
        // A refused caption leaves the old caption and the size as they were.
        return 0;
    }
    m_caption = std::move(caption);
    ChangeSize();
    return 1;
}

BOOL CTextboxObject::FontRow(REQUESTITEM* request)
{
    if (IsTextGet(request))
        return PutText(request, m_fontText);
    if (!IsTextSet(request))
        return 0;
    // Any text is taken; an empty one drops back to the default font.
    SetFontText(TextOf(request));
    return 1;
}

BOOL CTextboxObject::RoundRectRow(REQUESTITEM* request)
{
    if (IsTextGet(request)) {
        const char* answer = m_bRoundRect ? "yes" : "no";
        // A buffer that already holds the answer's letter stays as it is.
        if (tolower(static_cast<unsigned char>(*static_cast<const char*>(request->pValue))) == answer[0])
            return 0;
        return PutText(request, answer);
    }
    if (!IsTextSet(request))
        return 0;
    // Only the first letter counts, case-insensitively, so "Yes", "y" and "nope" are all taken; an
    // empty text gives '\0' and is refused.
    const char first = char(tolower(static_cast<unsigned char>(*TextOf(request))));
    if (first != 'y' && first != 'n')
        return 0;
    m_bRoundRect = first == 'y';
    Redraw(m_rcPosition);
    return 1;
}

BOOL CTextboxObject::SizeRow(REQUESTITEM* request)
{
    if (IsTextGet(request)) {
        // Either side at 0 means automatic size.
        if (m_fixedWidth == 0 || m_fixedHeight == 0)
            return PutText(request, "auto");
        return PutText(request, std::to_string(m_fixedWidth) + "x" + std::to_string(m_fixedHeight));
    }
    if (!IsTextSet(request))
        return 0;
    const char* p = TextOf(request);
    int width = 0;
    int height = 0;
    // Any text starting with 'a' or 'A' means automatic and sets both sides to 0.
    if (tolower(static_cast<unsigned char>(*p)) != 'a') {
        // The form is WxH with a lowercase 'x', for example "640x480"; "640X480" is refused. A
        // refusal returns before the old size is touched.
        if (!ReadSide(p, SIZE_LIMIT, width) || *p++ != 'x' || !ReadSide(p, SIZE_LIMIT, height)) {
            TRACE("Textbox %s: size %s refused: two numbers of 0 to %d as WxH\n", GetName(), TextOf(request),
                  SIZE_LIMIT);
            return 0;
        }
    }
    m_fixedWidth = width;
    m_fixedHeight = height;
    ChangeSize();
    return 1;
}

BOOL CTextboxObject::BackgroundColorRow(REQUESTITEM* request)
{
    if (IsTextGet(request))
        return PutText(request, m_backgroundColor == NO_COLOR ? "none" : ColorrefText(m_backgroundColor));
    if (!IsTextSet(request))
        return 0;
    COLORREF colour = NO_COLOR;
    // "none" is matched case-insensitively; any other text must be a hex colour, or the old
    // background stays.
    if (strcasecmp(TextOf(request), "none") != 0 && !ReadHexColour(TextOf(request), colour))
        return 0;
    m_backgroundColor = colour;
    Redraw(m_rcPosition);
    return 1;
}

BOOL CTextboxObject::TextColorRow(REQUESTITEM* request)
{
    if (IsTextGet(request))
        return PutText(request, ColorrefText(m_textColor));
    if (!IsTextSet(request))
        return 0;
    COLORREF colour = m_textColor;
    ReadHexColour(TextOf(request), colour);  // no number: the colour stays
    // The colour is set and redrawn even when the text held no number and the colour did not
    // change.
    SetTextColor(colour);
    return 1;
}

// ---- direct changes -------------------------------------------------------------------------

void CTextboxObject::SetFontText(const std::string& text)
{
    m_fontText = text;
    // An empty font text means no font of its own, so CalcSize and Draw use the default QFont.
    m_hFont = text.empty() ? nullptr : a_GetFont(text.c_str());
    // ChangeSize redraws the rectangle from before the change; InvalidateOwnRect follows once the
    // size is new.
    ChangeSize();
    InvalidateOwnRect();
}

void CTextboxObject::SetTextColor(COLORREF colour)
{
    m_textColor = colour;
    Redraw(m_rcPosition);
}

void CTextboxObject::EditCaption()
{
    POPUPSTRUCT popup;
    // A caption the popup buffer cannot hold is not opened at all.
    if (!a_FillPopupText(popup, m_caption)) {
        TRACE("Textbox %s: the caption is too long for the popup editor; change it in the property dialog\n",
              GetName());
        return;
    }
    popup.hOwner = nullptr;  // the desktop
    // The field goes from page coordinates to view client coordinates by subtracting the scroll
    // position. A left edge of 300 with a horizontal scroll of 100 gives 200.
    POINT topLeft{m_rcPosition.left, m_rcPosition.top};
    POINT bottomRight{m_rcPosition.right, m_rcPosition.bottom};
    if (CDocumentView* view = GetOwnerView()) {
        const QPoint scroll = view->GetScrollPosition();
        topLeft = POINT{topLeft.x - scroll.x(), topLeft.y - scroll.y()};
        bottomRight = POINT{bottomRight.x - scroll.x(), bottomRight.y - scroll.y()};
    }
    // Without a parent window the client coordinates are used as screen coordinates.
    if (HWND window = m_pParent ? m_pParent->m_hWnd : nullptr) {
        ClientToScreen(window, &topLeft);
        ClientToScreen(window, &bottomRight);
    }
    popup.rcField = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    // The caption changes only when the editor returns 1 and reports a result of 1.
    if (a_PopupEdit(&popup) != 1 || popup.nResult != 1)
        return;
    // An emptied caption becomes "No Text".
    const std::string text = popup.szText[0] ? popup.szText : EMPTY_CAPTION;
    // The edit is applied as a "caption=" line, like a loaded line, not by setting m_caption
    // directly.
    a_LoadLine(this, ("caption=" + text).c_str());
}

// ---- size and painting ----------------------------------------------------------------------

void CTextboxObject::OnPictureChanged()
{
    ChangeSize();
    InvalidateOwnRect();
}

void CTextboxObject::ChangeSize()
{
    // Left and top never move; the old rectangle is kept so that the area the box covered before
    // is redrawn.
    const RECT before = m_rcPosition;
    const RECT size = CalcSize();
    // A box at left 10, top 20 that needs 120x40 gets right 130 and bottom 60.
    m_rcPosition.right = m_rcPosition.left + size.right;
    m_rcPosition.bottom = m_rcPosition.top + size.bottom;
    Redraw(before);
}

RECT CTextboxObject::CalcSize()
{
    const QFontMetrics metrics(m_hFont ? *m_hFont : QFont());
    // The bounding rectangle is the whole desktop, so the caption wraps only at LFs or at lines
    // wider than the desktop.
    const QRect extent = metrics.boundingRect(VirtualScreen(), TEXT_FLAGS, a_AnsiToQString(m_caption));
    m_rcText = RECT{0, 0, extent.width(), extent.height()};
    // The largest of text, fixed size and picture wins. Text 80x20, a fixed 100x30 and a 50x60
    // picture give 100x60.
    int width = std::max(extent.width(), m_fixedWidth);
    int height = std::max(extent.height(), m_fixedHeight);
    if (const KeloBitmap* picture = GetBitmap()) {
        width = std::max(width, picture->GetWidth());
        height = std::max(height, picture->GetHeight());
    }
    return RECT{0, 0, width, height};
}

RECT CTextboxObject::CentredText(const RECT& frame) const
{
    const int width = m_rcText.right - m_rcText.left;
    const int height = m_rcText.bottom - m_rcText.top;
    // Integer halves: a frame 101 wide at left 0 with text 40 wide gives left 50 - 20 = 30. Text
    // wider than the frame starts left of it.
    const int left = frame.left + (frame.right - frame.left) / 2 - width / 2;
    const int top = frame.top + (frame.bottom - frame.top) / 2 - height / 2;
    return RECT{left, top, left + width, top + height};
}

void CTextboxObject::Draw(QPainter& dc, const RECT&)
{
    // Everything is laid out in the object's own rectangle, so that a part repainted alone
    // matches the whole; the painter is clipped to the part.
    const KeloBitmap* picture = GetBitmap();
    const QRect box = ToQRect(m_rcPosition);
    dc.save();
    // A picture takes the place of the background; with NO_COLOR nothing is filled.
    if (m_backgroundColor != NO_COLOR && !picture) {
        if (m_bRoundRect) {
            dc.setRenderHint(QPainter::Antialiasing, false);
            dc.setPen(Qt::NoPen);
            dc.setBrush(ToQColor(m_backgroundColor));
            // A radius of 5 on both axes gives the 10-by-10 corner ellipse.
            dc.drawRoundedRect(box, CORNER / 2, CORNER / 2);
        } else {
            dc.fillRect(box, ToQColor(m_backgroundColor));
        }
    }
    if (m_hFont)
        dc.setFont(*m_hFont);
    dc.setPen(ToQColor(m_textColor));
    // No brush, so the text is drawn without a box behind it.
    dc.setBrush(Qt::NoBrush);
    const QString caption = a_AnsiToQString(m_caption);
    if (picture) {
        // The picture is centred in the box with integer halves, like CentredText.
        picture->Draw(dc, box.left() + box.width() / 2 - picture->GetWidth() / 2,
                      box.top() + box.height() / 2 - picture->GetHeight() / 2);
        const QRect text = ToQRect(CentredText(m_rcPosition));
        // Over a picture, the text is centred by its measured extent, and words wider than that
        // extent are elided.
        dc.drawText(text, TEXT_FLAGS, ElideLongWords(caption, dc.fontMetrics(), text.width()));
    } else if (m_fixedWidth == 0 || m_fixedHeight == 0) {
        // With automatic size, the text starts at the box's top left and wraps at the box's width.
        dc.drawText(box, TEXT_FLAGS, caption);
    } else {
        dc.drawText(ToQRect(CentredText(m_rcPosition)), TEXT_FLAGS, caption);
    }
    // Restores the font, pen, brush and hints saved at the start, so the caller's painter is
    // unchanged.
    dc.restore();
}
