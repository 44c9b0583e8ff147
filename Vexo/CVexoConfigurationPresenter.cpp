/*
 * Keeps widget-free state for the configuration page and sends every edit to the model. Up to
 * three view presenters sit in m_views at index slot-1; a slot has a view only for a Vexo-4 or
 * Vexo-6 unit, and Open builds the views at start. The selected slot and row pick the addressed
 * cell, and UpdatePropertyPanel rebuilds m_panel from that cell's control. Each edit handler calls
 * the model first, then RefreshView and UpdatePropertyPanel, so the panel always re-reads the
 * model. OnTimer copies the station's polled state into m_status, at most once per REFRESH_MS.
 */
#include "CVexoConfigurationPresenter.h"

#include "CMessageBox.h"
#include "CVexoManager.h"
#include "CVexoPageStation.h"
#include "CVexoValueEditor.h"
#include "VexoControlTypes.h"
#include "VexoStationState.h"
#include "basalt.h"

#include <algorithm>

namespace {

// The message of a placement the model refused.
void Show(VexoPlaceReason reason)
{
    // A null message means there is nothing to report, so no box is shown.
    if (const char* message = VexoPlaceMessage(reason))
        a_MessageBox(message);
}

// The state text of an offline panel, by precedence.
struct StateText {
    uint32_t bit;
    const char* text;
};
// The order sets precedence: OnTimer takes the first entry whose bit is set. For example, a status
// with both WAIT_FIRMWARE and UPDATE_CONFIG shows "Wait for Firmware...".
constexpr StateText kStateTexts[] = {
    {VEXO_STATUS_ERROR, "Vexo Error"},
    {VEXO_STATUS_WAIT_FIRMWARE, "Wait for Firmware..."},
    {VEXO_STATUS_WAIT_CONFIG, "Wait for Config..."},
    {VEXO_STATUS_UPDATE_CONFIG, "Updating Config..."},
    {VEXO_STATUS_UPDATE_FIRMWARE, "Updating Firmware"},
};

// Splits at commas, drops empty pieces and does not trim. For example, "a,,b," gives {"a","b"}:
// the empty piece between the two commas and the trailing comma add nothing.
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> items;
    size_t start = 0;
    while (start < text.size()) {
        // find returns npos past the last comma; min clamps that to the size, so the last piece
        // runs to the end and start then passes the size, which ends the loop.
        const size_t end = std::min(text.find(',', start), text.size());
        if (end > start)
            items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

}  // namespace

CVexoConfigurationPresenter::CVexoConfigurationPresenter(CVexoManager& model, CVexoPageStation& station)
    : m_model(model), m_station(station)
{
}

CVexoConfigurationPresenter::~CVexoConfigurationPresenter() = default;

void CVexoConfigurationPresenter::Open()
{
    // Any other unit type leaves its slot without a view, so View returns null for it.
    for (int slot = 1; slot <= VEXO_SLOTS; ++slot) {
        const int type = m_model.GetUnitType(slot);
        if (type == VEXO_UNIT_4 || type == VEXO_UNIT_6)
            m_views[size_t(slot - 1)] = std::make_unique<CVexoViewPresenter>(*m_model.GetFrontUnit(slot), type);
    }
    // m_selectedSlot is still 0 here, so this only resets the panel to empty.
    UpdatePropertyPanel();
    m_find = m_model.GetFindValue() != 0;
    // Slot 1 is selected only when it holds a view.
    if (m_views[0])
        SelectSlot(m_views[0].get());
}

// ---- views and slots ------------------------------------------------------------------------

CVexoViewPresenter* CVexoConfigurationPresenter::View(int slot) const
{
    return slot >= 1 && slot <= VEXO_SLOTS ? m_views[size_t(slot - 1)].get() : nullptr;
}

int CVexoConfigurationPresenter::SlotOf(const CVexoViewPresenter* view) const
{
    // The null check stops a null view from matching an empty slot, whose unique_ptr also holds
    // null.
    for (int slot = 1; slot <= VEXO_SLOTS; ++slot)
        if (view && m_views[size_t(slot - 1)].get() == view)
            return slot;
    return 0;
}

int CVexoConfigurationPresenter::TargetSlot(int slot) const
{
    // Takes the lowest empty slot from 1 up to the requested one. For example, if slot 1 is taken
    // and slot 2 is empty, a drop on slot 3 goes to 2. A result of 0 fails AddFrontUnitToSlot's
    // range check.
    for (int s = 1; s <= std::min(slot, VEXO_SLOTS); ++s)
        if (!m_model.GetFrontUnit(s))
            return s;
    return 0;
}

bool CVexoConfigurationPresenter::AddFrontUnitToSlot(int type, int slot)
{
    if ((type != VEXO_UNIT_4 && type != VEXO_UNIT_6) || slot < 1 || slot > VEXO_SLOTS || m_model.GetFrontUnit(slot))
        return false;
    m_model.AddFrontUnit(slot);
    m_views[size_t(slot - 1)] = std::make_unique<CVexoViewPresenter>(*m_model.GetFrontUnit(slot), type);
    // Default labels: a Vexo-4 gets CHANNEL 1..4 and VOLUME on row 5; a Vexo-6 gets CHANNEL 1..6.
    const int channels = type == VEXO_UNIT_4 ? 4 : 6;
    for (int row = 1; row <= channels; ++row)
        m_model.SetLabel(slot, row, "CHANNEL " + std::to_string(row));
    if (type == VEXO_UNIT_4)
        m_model.SetLabel(slot, 5, "VOLUME");
    return true;
}

bool CVexoConfigurationPresenter::DropUnit(const std::string& name, int slot)
{
    bool known = false;
    const int type = VexoCodeOfName(VexoUnitTypeNames, name, &known);
    // An unknown name or a drop outside the slots (slot 0) is only traced.
    if (!known || slot < 1 || slot > VEXO_SLOTS) {
        TRACE("Vexo: unit \"%s\" dropped outside the slots or of no known type\n", name.c_str());
        return false;
    }
    return AddFrontUnitToSlot(type, TargetSlot(slot));
}

std::vector<CVexoConfigurationPresenter::Entry> CVexoConfigurationPresenter::SlotMenu(int slot) const
{
    if (slot < 1 || slot > VEXO_SLOTS)
        return {};
    if (!m_model.GetFrontUnit(slot))
        return {{"Add Vexo-4", CMD_ADD_VEXO4}, {"Add Vexo-6", CMD_ADD_VEXO6}};
    std::vector<Entry> menu{{"Remove Front Unit", CMD_REMOVE}};
    for (int other = 1; other <= VEXO_SLOTS; ++other)
        if (other != slot && m_model.GetFrontUnit(other))
            menu.push_back({"Swap with Slot " + std::to_string(other), CMD_SWAP + other});
    return menu;
}

void CVexoConfigurationPresenter::RunSlotCommand(int slot, int command)
{
    if (slot < 1 || slot > VEXO_SLOTS)
        return;
    switch (command) {
    case CMD_ADD_VEXO4:
        AddFrontUnitToSlot(VEXO_UNIT_4, TargetSlot(slot));
        break;
    case CMD_ADD_VEXO6:
        AddFrontUnitToSlot(VEXO_UNIT_6, TargetSlot(slot));
        break;
    case CMD_REMOVE:
        RemoveFrontUnit(slot);
        break;
    default:
        // Only codes from CMD_SWAP+1 to CMD_SWAP+VEXO_SLOTS are swaps; other unknown codes do
        // nothing.
        if (command > CMD_SWAP && command <= CMD_SWAP + VEXO_SLOTS)
            SwapSlots(slot, command - CMD_SWAP);
        break;
    }
}

void CVexoConfigurationPresenter::RemoveFrontUnit(int slot)
{
    if (!m_model.GetFrontUnit(slot))
        return;
    // The view is dropped before the model removes the unit, and the selection is cleared, so
    // nothing keeps pointing at the removed view.
    m_views[size_t(slot - 1)].reset();
    m_model.RemoveFrontUnit(slot);
    SelectSlot(nullptr);
    UpdatePropertyPanel();
    // The following units move down one slot each, their views with them.
    for (int s = slot + 1; s <= VEXO_SLOTS; ++s) {
        // Each unit above the gap moves down one slot. For example, removing slot 1 of three swaps
        // (1,2) and then (2,3), so the empty slot ends up as slot 3.
        m_model.SwapFrontUnits(s - 1, s);
        std::swap(m_views[size_t(s - 2)], m_views[size_t(s - 1)]);
    }
}

void CVexoConfigurationPresenter::SwapSlots(int a, int b)
{
    if (a == b || !m_model.GetFrontUnit(a) || !m_model.GetFrontUnit(b))
        return;
    m_model.SwapFrontUnits(a, b);
    std::swap(m_views[size_t(a - 1)], m_views[size_t(b - 1)]);
    // The selection follows its view. For example, if slot 1 is selected and swapped with 3, slot
    // 3 becomes selected.
    if (m_selectedSlot == a || m_selectedSlot == b)
        m_selectedSlot = m_selectedSlot == a ? b : a;
}

// ---- selection ------------------------------------------------------------------------------

void CVexoConfigurationPresenter::SelectSlot(CVexoViewPresenter* view)
{
    // Clears the control list and row first, so both start empty even when no view is selected.
    m_controls.clear();
    m_selectedRow = 0;
    for (const auto& other : m_views)
        if (other && other.get() != view)
            other->SetActive(false);
    m_selectedSlot = SlotOf(view);
    if (!m_selectedSlot) {
        m_unitType.clear();
        m_unitNumber.clear();
        return;
    }
    view->SetActive(true);
    m_unitType = m_model.GetUnitName(m_selectedSlot);
    const int type = m_model.GetUnitType(m_selectedSlot);
    int number = 0;
    // The unit number is the count of units of the same type in slots 1 up to this one. For
    // example, with types Vexo-4, Vexo-6, Vexo-4, selecting slot 3 shows "2".
    for (int s = 1; s <= m_selectedSlot; ++s)
        number += m_model.GetUnitType(s) == type;
    m_unitNumber = std::to_string(number);
    for (int row = 1; row <= view->GetRowCount(); ++row)
        m_controls.push_back({"Button " + std::to_string(row), row});
    // While ID find is on, each new selection sends a find for that slot.
    if (m_find)
        m_model.SendFind(m_selectedSlot);
}

void CVexoConfigurationPresenter::CellChanged()
{
    if (!m_selectedSlot)
        return;
    // m_selectedSlot is nonzero only when SlotOf matched a view, so SelectedView is non-null here.
    m_selectedRow = SelectedView()->GetSelectedRow();
    UpdatePropertyPanel();
}

void CVexoConfigurationPresenter::ChooseControl(int row)
{
    CVexoViewPresenter* view = SelectedView();
    if (!view || row < 1 || row > view->GetRowCount())
        return;
    m_selectedRow = row;
    view->SelectControl(row);
    UpdatePropertyPanel();
}

// ---- the property panel ---------------------------------------------------------------------

CVexoConfigurationPresenter::Cell CVexoConfigurationPresenter::AddressedCell() const
{
    Cell cell{m_selectedSlot, m_selectedRow, 0};
    const VexoFrontUnit* unit = m_model.GetFrontUnit(m_selectedSlot);
    // On a Vexo-4's VOLUME row (row 5), when the unit has a channel-selection row, the column is
    // the active channel, so each channel addresses its own control. In every other case the
    // column is 0.
    if (unit && unit->type == VEXO_UNIT_4 && m_selectedRow == 5 && unit->channelSelectionRow > 0)
        cell.column = unit->activeChannel;
    return cell;
}

VexoPanelControl* CVexoConfigurationPresenter::AddressedControl() const
{
    const Cell cell = AddressedCell();
    return m_model.GetControl(cell.slot, cell.row, cell.column);
}

std::vector<CVexoConfigurationPresenter::Entry> CVexoConfigurationPresenter::TypeEntries(
    uint32_t mask, const VexoPanelControl* control) const
{
    // "Not used" always comes first. A type the mask forbids is still listed when the control
    // already has that type, so the selector can show its current value.
    std::vector<Entry> entries{{"Not used", NOT_USED}};
    for (const VexoControlTypeRow& type : VexoControlTypes())
        if ((mask & type.allow) || (control && control->type == type.type))
            entries.push_back({type.text, int(type.type)});
    return entries;
}

void CVexoConfigurationPresenter::UpdatePropertyPanel()
{
    m_panel = Properties{};
    const VexoFrontUnit* unit = m_model.GetFrontUnit(m_selectedSlot);
    // With no unit or no row, the panel stays fully empty, types list included.
    if (!unit || m_selectedRow < 1)
        return;
    const VexoPanelControl* control = AddressedControl();
    // allowedTypes is indexed from 0, rows from 1.
    m_panel.types = TypeEntries(unit->allowedTypes[size_t(m_selectedRow - 1)], control);
    if (!control) {
        m_panel.type = NOT_USED;
        return;
    }
    m_panel.label = m_model.GetLabel(m_selectedSlot, m_selectedRow);
    m_panel.labelEnabled = true;
    m_panel.type = int(control->type);
    // The model's comma-joined texts become list entries; empty pieces are dropped.
    m_panel.functions = Split(CVexoManager::GetFunctionText(control));
    m_panel.connections = Split(CVexoManager::GetConnectionText(control));
    CVexoValueEditor::Fill(*control, m_panel);
}

void CVexoConfigurationPresenter::RefreshView() const
{
    if (CVexoViewPresenter* view = SelectedView())
        view->RefreshSelection();
}

void CVexoConfigurationPresenter::OnTypeChosen(int code)
{
    const Cell cell = AddressedCell();
    if (!m_model.GetFrontUnit(cell.slot) || cell.row < 1)
        return;
    // Place works on the addressed cell, so the VOLUME row's choice goes to the active channel's
    // column.
    Show(m_model.Place(cell.slot, cell.row, VexoControlType(code), cell.column).reason);
    RefreshView();
    UpdatePropertyPanel();
}

void CVexoConfigurationPresenter::OnLabel(const std::string& text)
{
    const CVexoViewPresenter* view = SelectedView();
    if (view && AddressedControl())
        m_model.SetLabel(m_selectedSlot, view->GetSelectedRow(), text);
    RefreshView();
    UpdatePropertyPanel();
}

void CVexoConfigurationPresenter::OnValue(int n, const std::string& text)
{
    if (VexoPanelControl* control = AddressedControl()) {
        const Cell cell = AddressedCell();
        // Edit gives a result only when it changed something; the panel is rebuilt in every case,
        // so text the model did not take is replaced by the stored value.
        if (const auto group = CVexoValueEditor(m_model).Edit(*control, cell.slot, cell.row, n, text)) {
            Show(group->reason);
            RefreshView();
        }
    }
    UpdatePropertyPanel();
}

void CVexoConfigurationPresenter::OnAction(int code)
{
    // The default action is set on column 0, not on the addressed cell's column.
    if (m_model.GetControl(m_selectedSlot, m_selectedRow, 0))
        m_model.SetDefaultAction(m_selectedSlot, m_selectedRow, code);
    UpdatePropertyPanel();
}

void CVexoConfigurationPresenter::OnPanelName(const std::string& text)
{
    // substr keeps at most VEXO_PANEL_NAME_LENGTH characters.
    m_station.PageState().panelName = text.substr(0, VEXO_PANEL_NAME_LENGTH);
}

void CVexoConfigurationPresenter::OnAddress(const std::string& text) { m_station.PageLine("address=" + text); }

void CVexoConfigurationPresenter::OnFindToggle(bool on)
{
    m_find = on;
    // Turning find off sends slot 0.
    m_model.SendFind(on ? m_selectedSlot : 0);
}

void CVexoConfigurationPresenter::OnPrintLabels()
{
    if (!m_model.PrintLabels())
        TRACE("Vexo: no label page was written\n");
}

void CVexoConfigurationPresenter::RemoveNames(bool functions, const std::vector<std::string>& names)
{
    VexoPanelControl* control = AddressedControl();
    if (!control)
        return;
    for (const std::string& name : names) {
        if (functions)
            m_model.RemoveFunctions(control, name);
        else
            m_model.RemoveConnections(control, name);
    }
    UpdatePropertyPanel();
}

long CVexoConfigurationPresenter::OnLine(const char* line, int slot)
{
    std::string keyword;
    std::string value;
    // A null line or a line without a keyword is left to the default handling.
    if (!line || !a_GetKeyword(line, keyword))
        return 0;
    a_GetParameter(line, value);
    const bool connection = keyword == "connection";
    if (connection || keyword == "function") {
        // With no row chosen or no control in the cell, the line is still taken (1) but is only
        // traced.
        VexoPanelControl* control = m_selectedRow ? AddressedControl() : nullptr;
        if (!control) {
            TRACE("Vexo: %s dropped without a control chosen\n", line);
            return 1;
        }
        if (connection)
            m_model.AddConnections(control, value);
        else
            m_model.AddFunctions(control, value);
        UpdatePropertyPanel();
        return 1;
    }
    if (keyword == "UNIT") {
        // DropUnit's result is ignored; a UNIT line is always taken.
        DropUnit(value, slot);
        return 1;
    }
    return 0;
}

// ---- refresh --------------------------------------------------------------------------------

bool CVexoConfigurationPresenter::OnTimer(uint32_t now)
{
    // The first call always refreshes. The unsigned subtraction survives a tick-count wrap: last
    // 0xFFFFFF00 and now 0x40 give 0x140 (320), which is at least 200, so it refreshes.
    if (m_refreshed && now - m_lastRefresh < REFRESH_MS)
        return false;
    const VexoStationState& state = m_station.PageState();
    m_status.baudrate = state.baudrate;
    m_status.panelName = state.panelName;
    m_status.address = std::to_string(m_station.PageAddress());
    m_status.editingEnabled = state.online == 0;
    // editingEnabled comes from the state's online field, while the lamp comes from the ONLINE bit
    // of status.
    m_status.online = (state.status & VEXO_STATUS_ONLINE) != 0;
    m_status.stateText.clear();
    if (!m_status.online) {
        // Offline, the first set bit in kStateTexts wins; if none is set, "No Error" is shown.
        // Online, the text stays empty.
        m_status.stateText = "No Error";
        for (const StateText& text : kStateTexts)
            if (state.status & text.bit) {
                m_status.stateText = text.text;
                break;
            }
    }
    std::array<int, 3> configured{};  // by type code
    for (int slot = 1; slot <= VEXO_SLOTS; ++slot) {
        CVexoViewPresenter* view = View(slot);
        if (!view)
            continue;
        const int type = view->GetUnitType();
        std::string text;
        if (state.online && m_status.online && (type == VEXO_UNIT_4 || type == VEXO_UNIT_6)) {
            // Counts the configured units of each type in slot order. The n-th unit of a type is
            // NOT FOUND when the station reports fewer than n of that type. For example, with two
            // Vexo-6 units and vexo6Count 1, the second one is flagged.
            const int count = ++configured[size_t(type)];
            const int reported = type == VEXO_UNIT_4 ? state.vexo4Count : state.vexo6Count;
            if (reported < count)
                text = m_model.GetUnitName(slot) + ": NOT FOUND";
        }
        // An empty text clears a NOT FOUND left from an earlier refresh.
        view->SetStatusText(text);
    }
    m_refreshed = true;
    m_lastRefresh = now;
    return true;
}
