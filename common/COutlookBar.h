#pragma once
// The outlook bar: a stack of tab buttons, the current tab's groups in a scrolling area between
// them, and the drag of an item onto a page. The item's line goes, on release, to the window of
// this program under the cursor, which runs it.

#include "CObjectBarModel.h"
#include "OutlookBarSettings.h"
#include "OutlookLayout.h"

#include <QBasicTimer>
#include <QImage>
#include <QWidget>

#include <string>

class QScrollBar;

class COutlookBar : public QWidget {
public:
    static constexpr UINT CONTROL_ID = 123;
    static constexpr UINT SCROLL_BAR_ID = 1000;
    static constexpr int SLIDE_STEPS = 12;           // frames of the slide on a tab change

    // Writes the built-in catalogue below the program folder and starts the folder refresh.
    explicit COutlookBar(QWidget* parent = nullptr, const OutlookBarSettings& settings = {});

    const OutlookBarSettings& GetSettings() const { return m_settings; }
    // Reads the object types of one section of a menu file whose root element is `root`, once
    // (the folder refresh never reads it again); the first tab becomes current. False (traced)
    // when the file is refused; a file without that root or section adds nothing.
    bool LoadMenuSection(const std::string& path, const std::string& root, const std::string& section);

    CObjectBarModel& GetModel() { return m_model; }
    const CObjectBarModel& GetModel() const { return m_model; }

    // Loading does not lay out: the owner sizes the bar afterwards, which does.
    void LoadDeviceMenus() { m_model.LoadDeviceMenus(); }
    void LoadInterfaceMenus() { m_model.LoadInterfaceMenus(); }
    void LoadControlMenus() { m_model.LoadControlMenus(); }
    void LoadTextboxMenu() { m_model.LoadTextboxMenu(); }
    void LoadUserControls() { m_model.LoadUserControls(); }
    void LoadBitmaps() { m_model.LoadBitmaps(); }

    // The width at which no text of any tab is cut, in the bar's font.
    int LabelsWidth() const;
    // The size the bar asks for: the width set, else as wide as its texts (and at least `least`)
    // but at most a third of the screen.
    QSize sizeHint() const override;
    void SetWidthHint(int width);
    void SetLeastWidth(int least);
    // Places tab buttons, groups and the scroll bar for the current size; forgets the hover.
    void RecalcLayout();
    CObjectBarTab* TabFromPoint(POINT point) { return outlooklayout::TabFromPoint(m_model.GetTabs(), point); }

    const RECT& GetContentRect() const { return m_content; }
    QScrollBar* GetScrollBar() const { return m_scrollBar; }
    const CObjectBarItem& GetDraggedItem() const { return m_dragged; }
    const CObjectBarGroup* GetHoverGroup() const { return m_hoverGroup; }
    const CObjectBarItem* GetHoverItem() const { return m_hoverItem; }
    // Lists the current tab's folder groups again when their folders changed.
    void OnTimer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void OnLButtonDown(POINT point);
    void OnLButtonUp(QPoint global);
    void OnVScroll();
    void OnMouseMove(POINT point);
    void SelectTab(CObjectBarTab& tab);
    void PlaySlide(const CObjectBarTab& pressed);
    void ApplyScroll(const outlooklayout::ScrollState& scroll);
    bool HasCapture() const;
    void Paint(QImage& image) const;

    OutlookBarSettings m_settings;
    CObjectBarModel m_model;
    RECT m_content{};
    QScrollBar* m_scrollBar = nullptr;  // child, hidden unless the groups do not fit
    QBasicTimer m_refresh;
    QImage m_frame;          // the last full paint; the slide moves its pixels
    bool m_sliding = false;  // paint shows m_frame as it stands
    CObjectBarTab* m_hoverTab = nullptr;
    CObjectBarGroup* m_hoverGroup = nullptr;
    CObjectBarItem* m_hoverItem = nullptr;
    CObjectBarItem m_dragged;  // caption and line of the item pressed last
    int m_widthHint = 0;       // 0: as wide as the texts
    int m_leastWidth = 0;
};
