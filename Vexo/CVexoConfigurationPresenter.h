#pragma once
// What the configuration page of a wall station shows and does, without widgets: the front-unit
// views of the three slots, the selected slot and the control selector, the property panel of
// the addressed control and every edit of it, the slot menu and palette drops, the lines dropped
// from the functions dialog, and the 200 ms refresh of the station's polled state. Every change
// goes through the configuration model; the presenter keeps no copy of it.
//
// User-interface thread only, as the model and the station are: nothing here locks. The model
// and the station outlive the presenter (the station closes its configuration window first).

#include "CVexoViewPresenter.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CVexoManager;
class CVexoPageStation;
struct VexoPanelControl;

class CVexoConfigurationPresenter {
public:
    static constexpr uint32_t REFRESH_MS = 200;
    static constexpr int NOT_USED = 255;  // the type selector's "Not used"

    // Commands of the slot menu.
    enum SlotCommand { CMD_ADD_VEXO4 = 1, CMD_ADD_VEXO6 = 2, CMD_REMOVE = 3, CMD_SWAP = 10 /* + slot */ };

    struct Entry {
        std::string text;
        int code = 0;
        bool operator==(const Entry&) const = default;
    };

    struct Properties {
        std::vector<Entry> types;  // empty when no control is addressed
        int type = -1;             // code of the chosen entry, -1 none
        std::string label;
        bool labelEnabled = false;
        std::array<std::string, 3> captions;
        std::array<std::string, 3> values;
        std::array<bool, 3> valueShown{};
        bool actionShown = false;
        int action = -1;  // code of the chosen action entry, -1 none
        std::vector<std::string> functions;
        std::vector<std::string> connections;
        bool connectionsOnly = false;  // "MODIFY CONNECTIONS" stands in place of the other button
    };

    // What the refresh shows.
    struct Status {
        std::string baudrate;
        std::string panelName;
        std::string address;
        bool editingEnabled = true;
        bool online = false;  // the online lamp, else the offline lamp
        std::string stateText;
    };

    CVexoConfigurationPresenter(CVexoManager& model, CVexoPageStation& station);
    ~CVexoConfigurationPresenter();

    // The views of the configured slots, the panel, the "ID" toggle, slot 1 selected.
    void Open();

    // ---- views and slots ----
    CVexoViewPresenter* View(int slot) const;
    // 1..3, 0 for a view that is no slot's.
    int SlotOf(const CVexoViewPresenter* view) const;
    int GetSelectedSlot() const { return m_selectedSlot; }
    // The view of the selected slot, or null.
    CVexoViewPresenter* SelectedView() const { return View(m_selectedSlot); }
    // The lowest empty slot from 1 up to `slot`, 0 when all are taken.
    int TargetSlot(int slot) const;
    // Adds the unit, its view and its default labels; false when the slot is taken.
    bool AddFrontUnitToSlot(int type, int slot);
    // A palette item's "UNIT" value dropped on `slot` (0 outside the slots).
    bool DropUnit(const std::string& name, int slot);
    std::vector<Entry> SlotMenu(int slot) const;
    void RunSlotCommand(int slot, int command);

    // ---- selection ----
    // A view was clicked (null: none is selected).
    void SelectSlot(CVexoViewPresenter* view);
    // The selected view's picked row changed.
    void CellChanged();
    // The control selector: its entries and the row chosen (0 none).
    const std::vector<Entry>& Controls() const { return m_controls; }
    int GetSelectedRow() const { return m_selectedRow; }
    void ChooseControl(int row);
    const std::string& UnitTypeText() const { return m_unitType; }
    const std::string& UnitNumberText() const { return m_unitNumber; }

    // ---- the property panel and its edits ----
    const Properties& Panel() const { return m_panel; }
    void UpdatePropertyPanel();
    // The addressed control, or null.
    VexoPanelControl* AddressedControl() const;
    void OnTypeChosen(int code);
    void OnLabel(const std::string& text);
    // Value edit 1..3.
    void OnValue(int n, const std::string& text);
    void OnAction(int code);
    void OnPanelName(const std::string& text);
    void OnAddress(const std::string& text);
    void OnFindToggle(bool on);
    bool FindOn() const { return m_find; }
    void OnPrintLabels();
    // Takes names out of the addressed control's functions or connections.
    void RemoveNames(bool functions, const std::vector<std::string>& names);
    // A keyword line sent to the page: "connection", "function" and "UNIT" lines are taken (1),
    // the others are left to the default handling (0). `slot` is the slot under the cursor.
    long OnLine(const char* line, int slot);

    // ---- refresh ----
    // At most every 200 ms of the tick count: false when the interval has not passed.
    bool OnTimer(uint32_t now);
    const Status& GetStatus() const { return m_status; }

private:
    struct Cell {
        int slot = 0, row = 0, column = 0;
    };
    Cell AddressedCell() const;
    std::vector<Entry> TypeEntries(uint32_t mask, const VexoPanelControl* control) const;
    void RemoveFrontUnit(int slot);
    void SwapSlots(int a, int b);
    void RefreshView() const;

    CVexoManager& m_model;
    CVexoPageStation& m_station;
    std::array<std::unique_ptr<CVexoViewPresenter>, 3> m_views;
    int m_selectedSlot = 0;
    int m_selectedRow = 0;
    std::vector<Entry> m_controls;
    std::string m_unitType;
    std::string m_unitNumber;
    Properties m_panel;
    Status m_status;
    bool m_find = false;
    bool m_refreshed = false;
    uint32_t m_lastRefresh = 0;
};
