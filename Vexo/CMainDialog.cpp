/*
 * Opens a station's configuration window and ties its two pages to a tab bar. The constructor
 * enters the window into the object tree under the station's parent before it builds the tabs and
 * pages. The destructor deletes the pages before it leaves the tree with the flag that entering
 * gave back. A tab change and SelectTab both end in ShowPage, which shows one page and raises it.
 */
#include "CMainDialog.h"

#include "CTabCtrlEx.h"
#include "CVexoConfigurationDlg.h"
#include "CVexoDiagnosticsDlg.h"
#include "VexoTreeEntry.h"

CMainDialog* CMainDialog::Open(CVexoManager& model, CVexoPageStation& station, HOSTINFO* stationObject,
                               const std::string& name)
{
    auto* window = new CMainDialog(model, station, stationObject, name);  // deletes itself when it closes
    window->show();
    return window;
}

CMainDialog::CMainDialog(CVexoManager& model, CVexoPageStation& station, HOSTINFO* stationObject,
                         const std::string& name)
    : QDialog(stationObject && stationObject->m_pParent ? stationObject->m_pParent->m_hWnd : nullptr,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      CObjectWindow(this), m_parentObject(stationObject ? stationObject->m_pParent : nullptr)
{
    const std::string caption = name + " - Configuration";
    setObjectName(QString::number(IDD));
    // With WA_DeleteOnClose, closing the window runs the destructor, so the pointer Open returns
    // has no other owner.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    m_entered = EnterVexoTree(this, this, m_parentObject, caption, TIMER_MS);
    setFixedSize(CLIENT_WIDTH, CLIENT_HEIGHT);

    m_tabs = new CTabCtrlEx(this);
    m_tabs->setObjectName(QString::number(IDC_TAB));
    m_tabs->addTab("Configuration");
    m_tabs->addTab("Diagnostic");
    m_tabs->setGeometry(0, 0, CLIENT_WIDTH, m_tabs->sizeHint().height());
    m_tabs->SetSelChangeHandler([this] { ShowPage(m_tabs->currentIndex()); });
    // The pages fill the window below the tabs, 5 pixels in from the sides.
    const QRect tab = m_tabs->tabRect(0);
    // For example, with the tab's bottom at y 20, the pages start at y 26 and are 698 wide and 536
    // tall. They end at y 562, 5 pixels above the window's bottom edge.
    const QRect place(5, tab.bottom() + 6, CLIENT_WIDTH - 10, CLIENT_HEIGHT - tab.bottom() - 11);
    m_configuration = new CVexoConfigurationDlg(this, model, station, stationObject, name + " - Configuration ConfigDlg");
    m_diagnostics = new CVexoDiagnosticsDlg(this, station, stationObject, name + " - Configuration Diagnostics");
    m_configuration->setGeometry(place);
    m_diagnostics->setGeometry(place);
    m_tabs->setCurrentIndex(0);
    ShowPage(0);
}

CMainDialog::~CMainDialog()
{
    // The pages leave the tree first, then the window.
    delete m_configuration;
    delete m_diagnostics;
    // LeaveVexoTree gets back the result that EnterVexoTree gave in the constructor.
    LeaveVexoTree(this, m_parentObject, m_entered);
}

void CMainDialog::SelectTab(int tab)
{
    m_tabs->setCurrentIndex(tab);
    ShowPage(tab);
}

void CMainDialog::ShowPage(int tab)
{
    m_configuration->setVisible(tab == 0);
    m_diagnostics->setVisible(tab == 1);
    (tab == 0 ? static_cast<QWidget*>(m_configuration) : m_diagnostics)->raise();
}

LRESULT CMainDialog::WindowProc(UINT message, WPARAM, LPARAM)
{
    // Only the hostinfo query is answered; every other message gets 0.
    return message == WM_APP_GETHOSTINFO ? a_AnswerHostinfo(this) : 0;
}
