#pragma once
// The "Configuration" page of a wall station's configuration window: the wall plate with the
// front-unit views of its three slots, the station's polled name, address, baud rate and state,
// and the property panel of the addressed panel control. It is an object of the tree below the
// station (timer 200 ms), answers lines dropped on it (palette units, functions, connections) and
// keeps no copy of the configuration: the presenter edits the model.

#include "CVexoConfigPictures.h"
#include "CVexoConfigurationPresenter.h"
#include "basalt.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>

class CParamEdit;
class CVexoPalette;
class CVexoBaseDlg;
class CVexoPageStation;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class CVexoConfigurationDlg : public QWidget, public CObjectWindow, public HOSTINFO {
public:
    static constexpr int IDD = 6008;
    enum Id {
        IDC_PANEL_NAME = 6046, IDC_ONLINE = 15625, IDC_ADDRESS = 6003, IDC_BAUDRATE = 1322, IDC_FIND = 6032,
        IDC_UNIT_TYPE = 6013, IDC_UNIT_NUMBER = 6042, IDC_PRINT = 6047, IDC_STATE = 6045, IDC_CONTROL = 6007,
        IDC_TYPE = 6009, IDC_LABEL = 6017, IDC_CAPTION1 = 6036, IDC_CAPTION2 = 6037, IDC_CAPTION3 = 6040,
        IDC_VALUE1 = 6022, IDC_VALUE2 = 6026, IDC_VALUE3 = 6030, IDC_ACTION = 6049, IDC_FUNCTIONS = 1006,
        IDC_CONNECTIONS = 1001, IDC_MODIFY = 6044, IDC_MODIFY_CONNECTIONS = 6052,
    };
    using Entries = std::vector<CVexoConfigurationPresenter::Entry>;
    // Chooses a command of the slot menu (0: none); null shows the menu at the cursor.
    using MenuScript = std::function<int(const Entries&)>;

    // The page of the station (model, station object) named `name`, a child of `parent`.
    CVexoConfigurationDlg(QWidget* parent, CVexoManager& model, CVexoPageStation& station, HOSTINFO* stationObject,
                          const std::string& name);
    ~CVexoConfigurationDlg() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    long OnTimer(UINT code, long param) override;

    CVexoConfigurationPresenter& Presenter() { return *m_presenter; }
    // The view of slot 1..3, null when the slot is empty.
    CVexoBaseDlg* SlotView(int slot) const;
    // The slot rectangle of 1..3 in the page; the slot whose rectangle holds a page point.
    static QRect SlotRect(int slot);
    static int SlotAt(QPoint point);
    // The slot menu at a page point (a right click, a click on an empty slot, a view's request).
    void OnContextMenu(QPoint point);
    void RunSlotCommand(int slot, int command);
    static MenuScript SetMenuScript(MenuScript script);
    CVexoPalette* Palette() const { return m_palette.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void ConnectControls();
    // Views for the presenter's units: new ones made, gone ones deleted, all moved to their slots.
    void SyncViews();
    void ShowSelection();
    void ShowPanel();
    void ShowStatus();
    void RemoveListed(QListWidget* list, bool functions, bool selectedOnly, int row = -1);
    void LeaveTree();
    void OpenFunctionsDialog();

    CVexoManager& m_model;
    CVexoPageStation& m_station;
    HOSTINFO* m_stationObject;
    std::unique_ptr<CVexoConfigurationPresenter> m_presenter;
    CVexoConfigPictures m_pictures;
    std::map<const CVexoViewPresenter*, QPointer<CVexoBaseDlg>> m_views;
    bool m_entered = false;

    std::unique_ptr<CVexoPalette> m_palette;
    // The functions dialog opened from here: its drops come to this page, it goes with it.
    QPointer<QWidget> m_functionsDialog;
    CParamEdit* m_panelName = nullptr;
    QLabel* m_online = nullptr;
    CParamEdit* m_address = nullptr;
    QLabel* m_baudrate = nullptr;
    QPushButton* m_find = nullptr;
    QLineEdit* m_unitType = nullptr;
    QLineEdit* m_unitNumber = nullptr;
    QPushButton* m_print = nullptr;
    QLabel* m_state = nullptr;
    QComboBox* m_control = nullptr;
    QComboBox* m_type = nullptr;
    CParamEdit* m_label = nullptr;
    std::array<QLabel*, 3> m_captions{};
    std::array<CParamEdit*, 3> m_values{};
    QComboBox* m_action = nullptr;
    QListWidget* m_functions = nullptr;
    QListWidget* m_connections = nullptr;
    QPushButton* m_modify = nullptr;
    QPushButton* m_modifyConnections = nullptr;
};
