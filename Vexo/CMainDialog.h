#pragma once
// A wall station's configuration window: a modeless tool window "<station> - Configuration"
// with the tabs "Configuration" and "Diagnostic", whose pages are objects below the station. The
// window is an object of the station's parent (timer 500 ms). It closes and deletes itself; its
// pages leave the tree before it does.

#include "basalt.h"

#include <QDialog>

#include <string>

class CTabCtrlEx;
class CVexoConfigurationDlg;
class CVexoDiagnosticsDlg;
class CVexoManager;
class CVexoPageStation;

class CMainDialog : public QDialog, public CObjectWindow, public HOSTINFO {
public:
    static constexpr int IDD = 6048;
    static constexpr int IDC_TAB = 6053;
    static constexpr int CLIENT_WIDTH = 708;
    static constexpr int CLIENT_HEIGHT = 567;
    static constexpr uint32_t TIMER_MS = 500;

    // Opens and shows the window of the station `stationObject` (named `name`, with the model and
    // the station's pages interface), owned by the window of the station's parent object.
    static CMainDialog* Open(CVexoManager& model, CVexoPageStation& station, HOSTINFO* stationObject,
                             const std::string& name);

    CMainDialog(CVexoManager& model, CVexoPageStation& station, HOSTINFO* stationObject, const std::string& name);
    ~CMainDialog() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CTabCtrlEx* Tabs() const { return m_tabs; }
    CVexoConfigurationDlg* ConfigurationPage() const { return m_configuration; }
    CVexoDiagnosticsDlg* DiagnosticsPage() const { return m_diagnostics; }
    // Shows the page of tab 0 or 1 as a click on the tab does.
    void SelectTab(int tab);

private:
    void ShowPage(int tab);

    HOSTINFO* m_parentObject;
    CTabCtrlEx* m_tabs = nullptr;
    CVexoConfigurationDlg* m_configuration = nullptr;
    CVexoDiagnosticsDlg* m_diagnostics = nullptr;
    bool m_entered = false;
};
