#pragma once
// The object of every control of the library. It lives exactly as long as its window
// (CUserControlWindow), carries a keyword table through which project lines, the property dialog
// and other objects read and write it, and runs the behaviour all controls share: loading and
// saving lines, requests, the click command, the shared bitmap, font and colours.

#include "CKeywordTable.h"
#include "CSharedBitmap.h"
#include "basalt.h"

#include <string>

class QPainter;
class QDropEvent;
class QSize;
class CUserControl;

using CONTROLKEYWORD = KEYWORDENTRY_T<CUserControl>;

// A handler written for a derived class as a row of a control's table:
// {"speakerfile", &KeywordRow<LOUDSPEAKERPROPERTIES, &LOUDSPEAKERPROPERTIES::SpeakerFileRow>, KW_SAVED}.
template <class T, BOOL (*Handler)(REQUESTITEM*, T*)>
BOOL KeywordRow(REQUESTITEM* request, CUserControl* control)
{
    return Handler(request, static_cast<T*>(control));
}

class CUserControl : public HOSTINFO {
public:
    enum class Lookup { Linear, Halving };
    // A control class's table: row 0 is CommonRow::Nothing, the last row CommonRow::End. Halving
    // tables are sorted by byte value. `missTrace` takes the keyword as its one %s.
    struct Keywords {
        const CONTROLKEYWORD* rows;
        Lookup lookup;
        const char* missTrace;
    };

    // How the base keeps a control's caption and font. Title: the "caption" row takes a value and
    // keeps none, and the font starts at the class's font; a set needs a font. Drawn: the class
    // draws a caption of its own, which the base keeps; the font is the caption's alone: none
    // until one is set (meanwhile the caption shows in the window's font, the class's), an empty
    // value takes it back to none, and a change of either repaints only while a caption shows.
    enum class CaptionKind { Title, Drawn };

    explicit CUserControl(const Keywords& keywords, CaptionKind captionKind = CaptionKind::Title);
    CUserControl(const CUserControl& other) = default;
    CUserControl& operator=(const CUserControl& other) = default;
    virtual ~CUserControl();

    // The window's creation and destruction: entering and leaving the object tree.
    void Attach(HWND window, const CREATESTRUCT& cs);
    void Detach();

    long OnLoad(UINT code, long line) override;
    long OnSave(UINT saveCode, long file) override;
    long OnSaveToListCtrl(UINT code, long listView) override;
    long OnTimer(UINT code, long param) override;
    long OnMessage(UINT code, long request) override;

    // The row of a keyword; row 0 (traced) when the table has none.
    int FindKeyword(const char* keyword) const;
    // The row of a keyword by the table's own lookup over its first `count` rows (the end row not
    // counted); 0 when it has none.
    static int FindRow(const Keywords& keywords, int count, const char* keyword);

    // Window events the control may answer in its own way.
    virtual LRESULT WindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The window has been made and the object entered (its rectangle is the creation record's):
    // a control with more to do then (a worker to start) does it here.
    virtual void OnCreate(const CREATESTRUCT& cs) {}
    // A move over the control (client coordinates), before the page may see it.
    virtual void OnMouseMove(WPARAM keys, int x, int y) {}
    virtual void OnLeftButtonUp();
    // Ctrl+Shift right button: true when the control handled it (opened its property dialog).
    virtual bool OnPropertyClick();
    // The face, then the edit mark when the control is selected.
    void Paint(QPainter& dc, const QSize& client);
    virtual void PaintFace(QPainter& dc, const QSize& client);
    // Files dropped on the control: the page under it takes them, as dropped at that point.
    virtual void Drop(const QDropEvent* drop);

    // Without an object path and a root that knows the keyword, the value goes to the control's
    // connected objects, or nowhere.
    enum class ClickFallback { Targets, Nothing };
    void RunClickCommand(ClickFallback fallback = ClickFallback::Targets);

    // The name of the bitmap shown as the face; empty without one.
    const std::string& BitmapName() const { return m_bitmap.Name(); }
    // The caption a class of the Drawn kind shows; empty for the Title kind.
    const std::string& Caption() const { return m_caption; }
    // The font of the "font" row; null while a Drawn kind's caption has none.
    HFONT Font() const { return m_font; }

    // Mouse input a control handles in its own way: true when it took the message.
    virtual bool MouseMessage(UINT, WPARAM, LPARAM) { return false; }

protected:
    // A text value as it may be kept: line breaks would split the saved line.
    static std::string LineSafe(const char* text);
    // A keyword that is a text member: get gives it, set keeps the value line-safe.
    static BOOL TextRow(REQUESTITEM* request, std::string& text);
    // A colour: get gives "0x%08x", set reads "%x" and keeps the colour when nothing is read
    // (`changed` tells); handled either way.
    static BOOL ColorRow(REQUESTITEM* request, COLORREF& color, bool& changed);
    // The same for a colour of the face: a change repaints.
    BOOL RepaintedColorRow(REQUESTITEM* request, COLORREF& color) const;
    void Invalidate() const;
    // The rectangle and the window take this size; the top left corner stays.
    void SetSize(int width, int height);
    // Sends a text to the named parameter of every connected object; how many took it.
    long SendToTargets(const CStringList& names, const std::string& value);

    // The bitmap shown as the control's face; null without one.
    const KeloBitmap* Bitmap() const { return m_bitmap.Picture(); }
    // Shows the bitmap of that name (empty: none); false when the framework has no such picture.
    // The shared "bitmap" row calls it: a control whose face is laid out in its own way sizes
    // itself to the picture in its own way.
    virtual bool SetBitmap(const std::string& name);
    // The bitmap itself, for such a control's SetBitmap.
    CSharedBitmap& SharedBitmap() { return m_bitmap; }
    // Repaints when a caption is shown: something it is drawn with changed.
    void CaptionChanged() const;
    // A class whose font differs from the common one names it when it is made.
    void SetDefaultFont(const char* font) { m_defaultFont = font; }
    // A parameter name that the connections address from the control's creation on.
    void AddTargetName(const char* name) { m_targetNames.push_back(name); }
    // The requests built from the connections and the target names.
    CRequestList& Requests() { return m_requests; }
    // The parameter names of the connected objects.
    CStringList& TargetNames() { return m_targetNames; }

private:
    friend class CommonRow;

    // The handlers of the rows that controls share (CommonRow); row 0 answers nothing.
    static BOOL NothingRow(REQUESTITEM* request, CUserControl* control);
    static BOOL BackgroundColorRow(REQUESTITEM* request, CUserControl* control);
    static BOOL BitmapRow(REQUESTITEM* request, CUserControl* control);
    static BOOL CaptionRow(REQUESTITEM* request, CUserControl* control);
    static BOOL ClickRow(REQUESTITEM* request, CUserControl* control);
    static BOOL ConnectionRow(REQUESTITEM* request, CUserControl* control);
    static BOOL FontRow(REQUESTITEM* request, CUserControl* control);
    static BOOL IntervalRow(REQUESTITEM* request, CUserControl* control);
    static BOOL LayerRow(REQUESTITEM* request, CUserControl* control);
    static BOOL TextColorRow(REQUESTITEM* request, CUserControl* control);

    void TraceToParent(const char* format, const char* line) const;
    using Table = CKeywordTable<CUserControl>;
    BOOL CallRow(int row, REQUESTITEM* request);

    CStringList m_targetNames;  // parameter names of the connected objects
    CRequestList m_requests;    // built from the connections and the target names
    CSharedBitmap m_bitmap;
    std::string m_click;
    CaptionKind m_captionKind;
    std::string m_caption;  // the Drawn kind's
    HFONT m_font = nullptr;
    const char* m_defaultFont = nullptr;  // the common font when null
    COLORREF m_textColor = 0x00E6160B;
    COLORREF m_backgroundColor = 0;
    uint32_t m_exStyle = 0;

    Table m_table;
    Keywords m_keywords;
};
