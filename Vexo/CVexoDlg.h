#pragma once
// The live panel of a wall station: a modeless tool window that shows the panel as it hangs on
// the wall. It creates one front-unit control per occupied slot, the panel-name text and the
// online lamp, all of window classes that other modules register, and connects them to the
// station with keyword lines. The panel is built once when it opens; it closes and deletes
// itself, and leaves the object tree with its last window message.

#include "basalt.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <string>

class QLabel;

class CVexoDlg : public QDialog, public CObjectWindow, public HOSTINFO {
public:
    static constexpr int IDD = 6006;
    static constexpr int IDC_NOT_CONFIGURED = 6001;
    static constexpr int IDC_SLOT1 = 6154;  // slots 2 and 3 follow
    static constexpr int IDC_NAME = 35;
    static constexpr int IDC_ONLINE = 36;
    static constexpr uint32_t TIMER_INTERVAL_MS = 100;

    // Opens the panel of the station `stationName` whose parent object is `parent`: owned by the
    // parent's window, its object named "<station> - Wall Station" and entered beside the
    // station, connected to the station, built for the front-unit type codes of slots 1 to 3
    // (1 Vexo-4, 2 Vexo-6, anything else an empty slot) and shown. The window stays a window
    // (a_IsWindow) until it closes; focus it rather than opening another.
    static HWND Open(HOSTINFO* parent, const std::string& stationName, const std::array<int, 3>& types);

    // The steps of Open: the object name is set before the window is initialised, the
    // connection added after it, then the panel is built.
    CVexoDlg(HOSTINFO* parent, const std::string& stationName);
    ~CVexoDlg() override;
    void BuildPanel(int type1, int type2, int type3);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The slot's front-unit control (1..3), the name text and the lamp; null when not created.
    HWND GetSlotWindow(int slot) const;
    HWND GetNameWindow() const { return m_name.data(); }
    HWND GetOnlineWindow() const { return m_online.data(); }
    bool HasBackground() const { return m_background != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Enter closes the panel as Escape does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Binds the panel into the object tree and empties its connections.
    void OnInitDialog();
    // A visible child of the class registered under `className`, with the panel as its object's
    // parent; null (traced by the framework) when the class is missing or makes no window.
    HWND CreateChild(const char* className, const char* name, int id, const RECT& place);
    // Sends the lines with "%s" standing for the panel's connections.
    void SendLines(HWND window, std::initializer_list<const char*> lines) const;
    void LoadBackground(int units);
    void LeaveTree();

    QLabel* m_notConfigured = nullptr;
    // Guarded: a child may go before the panel does.
    std::array<QPointer<QWidget>, 3> m_slots;
    QPointer<QWidget> m_name;
    QPointer<QWidget> m_online;
    KeloBitmap* m_background = nullptr;
    std::string m_backgroundPath;
    bool m_entered = false;
};
