/*
 * Holds a wall station's configuration: up to VEXO_SLOTS front units owned in m_slots, each with a
 * type, labels and a grid of controls, and each control with function and connection name lists.
 * Changes tell the owning station through SetModified. Without an owner, messages become traces
 * and find requests, station data and label printing give nothing. Grid work is handed to a
 * VexoUnitGrid built over the unit on each call; Marked turns a placement's changed flag into
 * SetModified and Report shows its reason. Configuration lines go through CVexoConfigLines and the
 * label page through CVexoLabelPage.
 */
#include "CVexoManager.h"

#include "CVexoConfigLines.h"
#include "CVexoLabelPage.h"
#include "CVexoStation.h"
#include "VexoText.h"
#include "VexoUnitGrid.h"
#include "basalt.h"

#include <algorithm>

namespace {

// Both ends are included.
bool InRange(int value, int first, int last)
{
    return value >= first && value <= last;
}

// A name the list lacks goes to its end. Blanks around a name would not survive its line: the
// line's trailing blanks are dropped.
bool AddName(std::vector<std::string>& names, std::string_view name)
{
    // The return tells EachName whether the list changed; an empty name or one already listed
    // changes nothing.
    if (name.empty() || std::find(names.begin(), names.end(), name) != names.end())
        return false;
    names.emplace_back(name);
    return true;
}

// The first equal entry goes.
bool RemoveName(std::vector<std::string>& names, std::string_view name)
{
    // AddName keeps duplicates out, so removing the first equal entry removes the name.
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
        return false;
    names.erase(found);
    return true;
}

} // namespace

CVexoManager::CVexoManager(CVexoStation* owner) : m_owner(owner) {}

CVexoManager::~CVexoManager() = default;

// ---- front units ----------------------------------------------------------------------------

VexoFrontUnit* CVexoManager::Unit(int slot) const
{
    // Slots 1 to VEXO_SLOTS map to indexes from 0; an out-of-range number or an empty slot gives
    // null.
    return InRange(slot, 1, VEXO_SLOTS) ? m_slots[size_t(slot - 1)].get() : nullptr;
}

std::string CVexoManager::GetUnitName(int slot) const
{
    const VexoFrontUnit* unit = Unit(slot);
    // An empty name without a unit.
    return unit ? unit->typeName : std::string();
}

int CVexoManager::GetUnitType(int slot) const
{
    const VexoFrontUnit* unit = Unit(slot);
    // Type 0 without a unit.
    return unit ? unit->type : 0;
}

void CVexoManager::SetUnitType(int slot, std::string_view name)
{
    VexoFrontUnit* unit = Unit(slot);
    if (!unit)
        return;
    unit->typeName = VexoCut(name);
    bool found = false;
    // The name is always stored, but the type code changes only when the name is found; an unknown
    // name keeps the previous code and still marks the configuration modified.
    const int type = VexoCodeOfName(VexoUnitTypeNames, unit->typeName, &found);
    if (found)
        unit->type = type;
    SetModified();
}

void CVexoManager::AddFrontUnit(int slot)
{
    // An occupied slot keeps its unit, and nothing is marked modified.
    if (!InRange(slot, 1, VEXO_SLOTS) || m_slots[size_t(slot - 1)])
        return;
    auto unit = std::make_unique<VexoFrontUnit>();
    unit->slot = slot;
    m_slots[size_t(slot - 1)] = std::move(unit);
    SetModified();
}

VexoFrontUnit* CVexoManager::GetFrontUnit(int slot) const
{
    return Unit(slot);
}

void CVexoManager::RemoveFrontUnit(int slot)
{
    if (!Unit(slot))
        return;
    // Unit has already checked the range, so the index is valid here.
    m_slots[size_t(slot - 1)].reset();
    SetModified();
}

void CVexoManager::SwapFrontUnits(int a, int b)
{
    if (!InRange(a, 1, VEXO_SLOTS) || !InRange(b, 1, VEXO_SLOTS))
        return;
    // Whole units change places, so swapping with an empty slot moves the unit. Equal slots still
    // mark the configuration modified.
    std::swap(m_slots[size_t(a - 1)], m_slots[size_t(b - 1)]);
    SetModified();
}

int CVexoManager::CountFrontUnits() const
{
    // The number of occupied slots, between 0 and VEXO_SLOTS.
    return int(std::count_if(m_slots.begin(), m_slots.end(), [](const auto& unit) { return unit != nullptr; }));
}

// ---- controls -------------------------------------------------------------------------------

VexoPanelControl* CVexoManager::GetControl(int slot, int row, int column) const
{
    const VexoFrontUnit* unit = Unit(slot);
    // Rows count from 1 and columns from 0: GetControl(2, 1, 0) is the first column of row 1 in
    // slot 2.
    if (!unit || !InRange(row, 1, VEXO_ROWS) || !InRange(column, 0, VEXO_COLUMNS - 1))
        return nullptr;
    return unit->grid[size_t(row - 1)][size_t(column)];
}

VexoPlacement CVexoManager::Marked(const VexoPlacement& placed)
{
    // The placement is passed on unchanged; only its changed flag is looked at.
    if (placed.changed)
        SetModified();
    return placed;
}

VexoPlacement CVexoManager::PlaceInCell(int slot, int row, VexoControlType type, int column)
{
    VexoFrontUnit* unit = Unit(slot);
    // A slot without a unit gives a default VexoPlacement, and nothing is marked.
    return unit ? Marked(VexoUnitGrid(*unit, slot).Place(row, type, column)) : VexoPlacement{};
}

VexoPlacement CVexoManager::Place(int slot, int row, VexoControlType type, int column)
{
    const VexoPlacement placed = PlaceInCell(slot, row, type, column);
    // A new channel selection has two channels: the columns after them are emptied, as a
    // selection's count does it.
    if (placed.control && type == VexoControlType::IRBC)
        VexoUnitGrid(*Unit(slot), slot).RemoveColumnsFrom(placed.control->values.channels.count);
    return placed;
}

VexoPanelControl* CVexoManager::PlaceControl(int slot, int row, VexoControlType type, int column)
{
    const VexoPlacement placed = Place(slot, row, type, column);
    // The reason's message goes to the station, or to a trace without one.
    Report(placed.reason);
    return placed.control;
}

void CVexoManager::DeleteControl(VexoPanelControl* control)
{
    if (!control)
        return;
    // Each unit is searched in slot order; the first grid holding the control removes it. A
    // control in no grid leaves everything, including the modified state, as it was.
    for (int slot = 1; slot <= VEXO_SLOTS; ++slot) {
        VexoFrontUnit* unit = Unit(slot);
        if (!unit)
            continue;
        VexoUnitGrid grid(*unit, slot);
        if (grid.Holds(control)) {
            grid.Remove(control);
            SetModified();
            return;
        }
    }
}

VexoPlacement CVexoManager::PlaceGroup(int slot, int row, int column, const VexoControlValues& record)
{
    VexoFrontUnit* unit = Unit(slot);
    return unit ? Marked(VexoUnitGrid(*unit, slot).SetGroupValues(row, column, record)) : VexoPlacement{};
}

int CVexoManager::SetGroupValues(int slot, int row, const VexoControlValues& record)
{
    // Group values always start at column 0.
    const VexoPlacement placed = PlaceGroup(slot, row, 0, record);
    Report(placed.reason);
    // 1 when the placement holds a control, otherwise 0.
    return placed.control ? 1 : 0;
}

// A new action button's action and preset; only the preset actions are set this way.
void CVexoManager::SetDefaultAction(int slot, int row, int action)
{
    VexoPanelControl* control = GetControl(slot, row, 0);
    if (!control || control->type != VexoControlType::ABC)
        return;
    if (action != VEXO_ACTION_MATRIX_PRESET && action != VEXO_ACTION_REMOTE_PRESET)
        return;
    // Both members of the action pair get the same action.
    control->values.action = {action, action};
    SetModified();
}

void CVexoManager::Report(VexoPlaceReason reason) const
{
    // A reason with no message shows nothing.
    const char* message = VexoPlaceMessage(reason);
    if (!message)
        return;
    if (m_owner)
        m_owner->ShowMessage(message);
    else
        TRACE("Vexo: %s\n", message);
}

// ---- labels ---------------------------------------------------------------------------------

bool CVexoManager::SetLabel(int slot, int n, std::string_view text)
{
    VexoFrontUnit* unit = Unit(slot);
    if (!unit || !InRange(n, 1, VEXO_LABELS))
        return false;
    // A label holding a comma is refused with a trace, and the old label stays.
    if (text.find(',') != std::string_view::npos) {
        TRACE("Vexo: label %d of slot %d refused, a label can not hold ',': %.*s\n", n, slot, int(text.size()),
              text.data());
        return false;
    }
    unit->labels[size_t(n - 1)] = VexoCut(text);
    SetModified();
    return true;
}

std::string CVexoManager::GetLabel(int slot, int n) const
{
    const VexoFrontUnit* unit = Unit(slot);
    if (!unit || !InRange(n, 1, VEXO_LABELS))
        return {};
    return unit->labels[size_t(n - 1)];
}

// ---- function and connection names ----------------------------------------------------------

void CVexoManager::EachName(VexoPanelControl* control, Names which, std::string_view list, NameStep step)
{
    if (!control)
        return;
    bool changed = false;
    // The list is split with a_SplitString and each field trimmed before the step.
    for (const std::string& field : a_SplitString(std::string(list).c_str()))
        changed = step(control->*which, VexoTrimmed(field)) || changed;
    if (changed)
        SetModified();
}

void CVexoManager::ClearNames(VexoPanelControl* control, Names which)
{
    if (control)
        (control->*which).clear();
}

void CVexoManager::AddFunctions(VexoPanelControl* c, std::string_view list) { EachName(c, kFunctions, list, AddName); }
void CVexoManager::AddConnections(VexoPanelControl* c, std::string_view list) { EachName(c, kConnections, list, AddName); }
void CVexoManager::RemoveFunctions(VexoPanelControl* c, std::string_view list)
{
    EachName(c, kFunctions, list, RemoveName);
}
void CVexoManager::RemoveConnections(VexoPanelControl* c, std::string_view list)
{
    EachName(c, kConnections, list, RemoveName);
}
void CVexoManager::ClearFunctions(VexoPanelControl* control) { ClearNames(control, kFunctions); }
void CVexoManager::ClearConnections(VexoPanelControl* control) { ClearNames(control, kConnections); }

std::string CVexoManager::GetFunctionText(const VexoPanelControl* control)
{
    // The list joined back with a_BuildString; empty without a control.
    return control ? a_BuildString(control->functions) : std::string();
}

std::string CVexoManager::GetConnectionText(const VexoPanelControl* control)
{
    return control ? a_BuildString(control->connections) : std::string();
}

// ---- the station ----------------------------------------------------------------------------

void CVexoManager::SendFind(int value)
{
    // Value 3 posts "Find=3" to the station; without an owner nothing is sent.
    if (m_owner)
        m_owner->PostRunTimeLine("Find=" + std::to_string(value));
}

int CVexoManager::GetFindValue() const
{
    // 0 without an owner.
    return m_owner ? m_owner->GetFindValue() : 0;
}

void CVexoManager::SetModified()
{
    if (m_owner)
        m_owner->SetConfigChanged();
}

HOSTINFO* CVexoManager::GetStationHostinfo() const
{
    return m_owner ? m_owner->GetHostinfo() : nullptr;
}

bool CVexoManager::PrintLabels() const
{
    if (!m_owner) {
        TRACE("Vexo: labels of a configuration without station are not printed\n");
        return false;
    }
    // The station name becomes the page's file name, and Print refuses one that is not a plain
    // name.
    return CVexoLabelPage::Print(*this, m_owner->GetStationName());
}

// ---- lines ----------------------------------------------------------------------------------

void CVexoManager::SaveLines(std::ostream& out, const std::string& name) const
{
    CVexoConfigLines::Save(*this, out, name);
}

int CVexoManager::LoadLine(std::string_view keyword, std::string_view value)
{
    // Each line gets a fresh CVexoConfigLines over this model, and its result is passed back.
    return CVexoConfigLines(*this).Load(keyword, value);
}
