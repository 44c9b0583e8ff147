#pragma once
// The Wake-on-LAN button: an owner-drawn push button that, when released, asks its question (if
// it has one), runs its click command and has its worker send the magic packet for the MAC
// address of its "mac" keyword. The worker also probes the host of its "ip" keyword every
// 500 ms. The button has a property dialog of its own (CWolButtonDlg).

#include "CUserControl.h"
#include "network/CWolButtonWorker.h"

#include <string>

class WOLBUTTONPROPERTIES : public CUserControl {
public:
    // The keyword table, named by the class's row in the library's class list.
    static const Keywords KEYWORDS;

    WOLBUTTONPROPERTIES();
    // Stops the worker before the object goes.
    ~WOLBUTTONPROPERTIES() override;

    long OnTimer(UINT code, long param) override;
    long OnSystem(UINT code, long param) override;

    void OnCreate(const CREATESTRUCT& cs) override;
    LRESULT WindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool MouseMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The right button always goes to the page.
    bool OnPropertyClick() override { return false; }
    void PaintFace(QPainter& dc, const QSize& client) override;
    void Drop(const QDropEvent*) override {}

    // What the property dialog shows beside the base's caption, font and bitmap.
    const std::string& Confirm() const { return m_confirm; }
    COLORREF PressedColor() const { return m_pressedColor; }
    COLORREF ReleasedColor() const { return m_releasedColor; }
    const CStringList& Functions() { return TargetNames(); }
    const CWolButtonWorker& Worker() const { return m_worker; }

private:
    static const CONTROLKEYWORD s_keywords[];

    static BOOL ConfirmRow(REQUESTITEM* request, WOLBUTTONPROPERTIES* control);
    static BOOL FunctionRow(REQUESTITEM* request, WOLBUTTONPROPERTIES* control);
    static BOOL PropertiesRow(REQUESTITEM* request, WOLBUTTONPROPERTIES* control);
    static BOOL TextColorRow(REQUESTITEM* request, WOLBUTTONPROPERTIES* control);
    // A text the worker keeps ("ip", "mac"), through its accessors.
    template <std::string (CWolButtonWorker::*Get)() const, void (CWolButtonWorker::*Set)(const std::string&)>
    static BOOL WorkerTextRow(REQUESTITEM* request, WOLBUTTONPROPERTIES* control);
    // The caption's colour while pressed or while released.
    template <COLORREF WOLBUTTONPROPERTIES::*Color>
    static BOOL CaptionColorRow(REQUESTITEM* request, WOLBUTTONPROPERTIES* control);

    // The two faces lie side by side; a name the framework has no picture for leaves none.
    bool SetBitmap(const std::string& name) override;
    void SetPressed(bool pressed);
    void Release();
    void OpenPropertyDialog(HWND* field);
    void PaintReachability(QPainter& dc, const QSize& client) const;

    std::string m_confirm;
    COLORREF m_pressedColor = 0;
    COLORREF m_releasedColor = 0;
    int m_properties = 0;
    bool m_pressed = false;
    bool m_captured = false;  // the button holds the mouse between press and release
    uint32_t m_lastTick = 0;
    CWolButtonWorker m_worker;
};
