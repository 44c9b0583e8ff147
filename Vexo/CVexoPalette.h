#pragma once
// The "Cards" palette of a station's configuration page: a borderless child frame at the page's
// top left corner holding the module's object bar, filled once from the "normalmode" section of
// "Devices\Vexo.xml" below the program folder.
//
// The page creates it in its initialisation, `std::make_unique<CVexoPalette>(page)` kept as a
// member, and it goes with the page: the frame is a child of the page, so deleting the page
// deletes the frame and the bar, and deleting the palette first removes them.
//
// Dragging an item works as the program's object bar does: on release the item's line (for
// example "UNIT=Vexo-6") goes with WM_APP+1 (wParam 0, lParam the line) to the window under the
// cursor, found with QApplication::widgetAt, which then gets the focus. A slot of the page takes
// the line in its window procedure (or the page, as the drop target's object window).

#include "CObjectBar.h"

#include <QPointer>
#include <QWidget>

class COutlookBar;

class CVexoPalette {
public:
    static constexpr UINT BAR_ID = 6039;
    static constexpr QRect FRAME_RECT{0, 0, 184, 180};
    static constexpr const char* PALETTE_FILE = "Devices\\Vexo.xml";
    static constexpr const char* ROOT = "objectbar";
    static constexpr const char* SECTION = "normalmode";

    // The module's build of the bar: its sizes and its outlook bar's layout and refresh period.
    static ObjectBarSizes BarSizes();
    static OutlookBarSettings OutlookSettings();

    explicit CVexoPalette(QWidget* page);
    ~CVexoPalette();
    CVexoPalette(const CVexoPalette&) = delete;
    CVexoPalette& operator=(const CVexoPalette&) = delete;

    QWidget* GetFrame() const { return m_frame; }
    CObjectBar* GetObjectBar() const { return m_bar; }
    COutlookBar* GetOutlookBar() const;

private:
    QPointer<QWidget> m_frame;  // child of the page, which may delete it first; owns the bar
    QPointer<CObjectBar> m_bar;
};
