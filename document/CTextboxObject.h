#pragma once
// A caption in a chosen font and colour, on a filled or rounded background or over a picture.
// The object has no window: the view paints it into the page. The box is as large as the
// wrapped caption, never smaller than an optional fixed size and never smaller than its picture.

#include "CKeywordObject.h"

#include <string>

class QFont;
using HFONT = const QFont*;

class CTextboxObject : public CKeywordObject<CTextboxObject> {
public:
    static constexpr uint32_t KIND = 2;
    static constexpr const char* TRACE_NAME = "Textbox";
    static constexpr const char* DEFINITION = "textbox";
    static constexpr COLORREF NO_COLOR = 0xFFFFFFFFu;
    // The largest fixed width or height a "size" line may give.
    static constexpr int SIZE_LIMIT = 32767;
    static constexpr const char* EMPTY_CAPTION = "No Text";

    explicit CTextboxObject(CDocumentView* ownerView);

    // Edits the caption in the popup editor; a caption the editor can not hold whole is not opened.
    void EditCaption() override;
    void Draw(QPainter& dc, const RECT& area) override;

    // The box the caption needs: (0, 0, width, height).
    RECT CalcSize();

    const std::string& GetCaption() const { return m_caption; }
    const std::string& GetFontText() const { return m_fontText; }
    HFONT GetFont() const { return m_hFont; }
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF GetBackgroundColor() const { return m_backgroundColor; }
    bool IsRoundRect() const { return m_bRoundRect; }
    int GetFixedWidth() const { return m_fixedWidth; }
    int GetFixedHeight() const { return m_fixedHeight; }
    const RECT& GetTextExtent() const { return m_rcText; }

    // Set directly (not marked modified): the font and size change, the view redraws.
    void SetFontText(const std::string& text);
    void SetTextColor(COLORREF colour);

    // LF as "\n" and TAB as "\t", and back.
    static std::string EscapeCaption(const std::string& caption);
    static std::string UnescapeCaption(const std::string& text);

    // The rows, searched one by one in their order.
    static const CKeywordTable<CTextboxObject>& Keywords();

private:

    BOOL CaptionRow(REQUESTITEM* request);
    BOOL FontRow(REQUESTITEM* request);
    BOOL RoundRectRow(REQUESTITEM* request);
    BOOL SizeRow(REQUESTITEM* request);
    BOOL BackgroundColorRow(REQUESTITEM* request);
    BOOL TextColorRow(REQUESTITEM* request);

    // Fits the box to the picture and the text.
    void OnPictureChanged() override;
    // Recomputes the size, moves the right and bottom edges and redraws.
    void ChangeSize();
    // The text extent centred in `frame`.
    RECT CentredText(const RECT& frame) const;

    std::string m_fontText;
    std::string m_caption;
    int m_fixedWidth = 0;
    int m_fixedHeight = 0;
    RECT m_rcText;
    bool m_bRoundRect = false;
    HFONT m_hFont = nullptr;
    COLORREF m_textColor = 0;
    COLORREF m_backgroundColor = 0;
};
