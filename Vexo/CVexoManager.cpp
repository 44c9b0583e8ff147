#include "CVexoManager.h"

#include "CMessageBox.h"
#include "CVexoLabelPage.h"
#include "CVexoStation.h"
#include "basalt.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

// The longest value a project line carries in one piece.
constexpr size_t VALUE_LIMIT = LINE_PIECE_SIZE;

std::string_view Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A whole field as a number; blanks around it are allowed.
bool ParseInt(std::string_view field, int& value)
{
    const std::string text(Trimmed(field));
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long number = strtol(text.c_str(), &end, 10);
    if (*end || errno || number < INT_MIN || number > INT_MAX)
        return false;
    value = int(number);
    return true;
}

bool ParseFloat(std::string_view field, float& value)
{
    const std::string text(Trimmed(field));
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const float number = strtof(text.c_str(), &end);
    if (*end || errno)
        return false;
    value = number;
    return true;
}

std::string Format(const char* format, auto... arguments)
{
    char buffer[64];
    snprintf(buffer, sizeof buffer, format, arguments...);
    return buffer;
}

// The values of a control as its VexoControl line carries them after the type name.
std::string ValuesText(const VexoPanelControl& control)
{
    const VexoControlValues& values = control.values;
    switch (control.type) {
    case VexoControlType::SBC:
    case VexoControlType::PBC:
        return Format("%d,%d", values.button.on, values.button.off);
    case VexoControlType::RBC: {
        const int count = std::min<int>(values.radio.count, VEXO_RADIO_VALUES - 1);
        std::string text = std::to_string(values.radio.value[0]);
        for (int i = 1; i <= count; ++i)
            text += "," + std::to_string(values.radio.value[i]);
        return text;
    }
    case VexoControlType::UDMC:
        return Format("%.2f,%.2f,%.2f", double(values.meter.step), double(values.meter.minimum),
                      double(values.meter.maximum));
    case VexoControlType::ABC: {
        std::string text = VexoNameOfCode(VexoActionNames, values.action.action);
        text += ',';
        if (values.action.action == VEXO_ACTION_MATRIX_PRESET || values.action.action == VEXO_ACTION_REMOTE_PRESET)
            text += Format("U%.2d", values.action.preset);
        return text;
    }
    case VexoControlType::IRBC:
        return std::to_string(values.channels.count);
    default:
        return {};
    }
}

// The keywords of the model, older forms beside the current ones.
enum class LineKind { Control, Functions, Connections, Labels };

struct LineKeyword {
    const char* keyword;
    LineKind kind;
    bool withColumn;  // the older forms mean the first column
};

constexpr LineKeyword kLineKeywords[] = {
    {"VexoControl", LineKind::Control, true},
    {"VexoControlFunction", LineKind::Functions, true},
    {"VexoControlConnection", LineKind::Connections, true},
    {"VexoControlLabel", LineKind::Labels, true},
    {"control", LineKind::Control, false},
    {"control_function", LineKind::Functions, false},
    {"control_connection", LineKind::Connections, false},
    {"button_label", LineKind::Labels, false},
};

std::string Cut(std::string_view text)
{
    return std::string(text.substr(0, VEXO_TEXT_LENGTH));
}

bool InRange(int value, int first, int last)
{
    return value >= first && value <= last;
}

} // namespace

CVexoManager::CVexoManager(CVexoStation* owner) : m_owner(owner) {}

CVexoManager::~CVexoManager() = default;

// ---- front units ----------------------------------------------------------------------------

VexoFrontUnit* CVexoManager::Unit(int slot) const
{
    return InRange(slot, 1, VEXO_SLOTS) ? m_slots[size_t(slot - 1)].get() : nullptr;
}

std::string CVexoManager::GetUnitName(int slot) const
{
    const VexoFrontUnit* unit = Unit(slot);
    return unit ? unit->typeName : std::string();
}

int CVexoManager::GetUnitType(int slot) const
{
    const VexoFrontUnit* unit = Unit(slot);
    return unit ? unit->type : 0;
}

void CVexoManager::SetUnitType(int slot, std::string_view name)
{
    VexoFrontUnit* unit = Unit(slot);
    if (!unit)
        return;
    unit->typeName = Cut(name);
    bool found = false;
    const int type = VexoCodeOfName(VexoUnitTypeNames, unit->typeName, &found);
    if (found)
        unit->type = type;
    SetModified();
}

void CVexoManager::AddFrontUnit(int slot)
{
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
    m_slots[size_t(slot - 1)].reset();
    SetModified();
}

void CVexoManager::SwapFrontUnits(int a, int b)
{
    if (!InRange(a, 1, VEXO_SLOTS) || !InRange(b, 1, VEXO_SLOTS))
        return;
    std::swap(m_slots[size_t(a - 1)], m_slots[size_t(b - 1)]);
    SetModified();
}

int CVexoManager::CountFrontUnits() const
{
    return int(std::count_if(m_slots.begin(), m_slots.end(), [](const auto& unit) { return unit != nullptr; }));
}

// ---- controls -------------------------------------------------------------------------------

VexoPanelControl* CVexoManager::ControlAt(int slot, int row, int column) const
{
    const VexoFrontUnit* unit = Unit(slot);
    if (!unit || !InRange(row, 1, VEXO_ROWS) || !InRange(column, 0, VEXO_COLUMNS - 1))
        return nullptr;
    return unit->grid[size_t(row - 1)][size_t(column)];
}

VexoPanelControl* CVexoManager::GetControl(int slot, int row, int column) const
{
    return ControlAt(slot, row, column);
}

void CVexoManager::RemoveControl(VexoFrontUnit& unit, VexoPanelControl* control)
{
    for (auto& row : unit.grid)
        for (VexoPanelControl*& cell : row)
            if (cell == control)
                cell = nullptr;
    if (control->type == VexoControlType::IRBC)
        unit.channelSelectionRow = 0;
    std::erase_if(unit.controls, [control](const auto& owned) { return owned.get() == control; });
}

void CVexoManager::RemoveColumnsFrom(VexoFrontUnit& unit, int first)
{
    for (auto& row : unit.grid)
        for (int column = std::max(first, 0); column < VEXO_COLUMNS; ++column)
            if (VexoPanelControl* control = row[size_t(column)])
                RemoveControl(unit, control);
}

VexoPanelControl* CVexoManager::PlaceControl(int slot, int row, VexoControlType type, int column)
{
    VexoPanelControl* control = Place(slot, row, type, column);
    // A new channel selection has two channels: the columns after them are emptied, as a
    // selection's count does it.
    if (control && type == VexoControlType::IRBC)
        RemoveColumnsFrom(*Unit(slot), control->values.channels.count);
    return control;
}

VexoPanelControl* CVexoManager::Place(int slot, int row, VexoControlType type, int column)
{
    VexoFrontUnit* unit = Unit(slot);
    if (!unit || !InRange(row, 1, VEXO_ROWS) || !InRange(column, 0, VEXO_COLUMNS - 1))
        return nullptr;
    // A unit with a channel selection has as many channel columns as the selection has channels:
    // a control beyond them would go when the selection's line is read back.
    if (type == VexoControlType::IRBC && column != 0) {
        TRACE("Vexo: a channel selection stands in the first column, not in column %d\n", column + 1);
        return nullptr;
    }
    if (const VexoPanelControl* selection = ChannelSelection(*unit);
        selection && type != VexoControlType::IRBC && type != VexoControlType::NOC &&
        column >= std::max<int>(selection->values.channels.count, 1)) {
        TRACE("Vexo: slot %d has %d channels, no control in column %d\n", slot, selection->values.channels.count,
              column + 1);
        return nullptr;
    }
    auto& cell = unit->grid[size_t(row - 1)][size_t(column)];
    if (VexoPanelControl* old = cell) {
        const bool channelSelection = old->type == VexoControlType::IRBC;
        RemoveControl(*unit, old);
        if (channelSelection && type == VexoControlType::NOC) {
            unit->activeChannel = 0;
            RemoveColumnsFrom(*unit, 1);
        }
        SetModified();
    }
    if (type == VexoControlType::NOC) {
        SetModified();
        return nullptr;
    }
    // The cell below, which radio groups and channel selections take as well; null below row 8.
    VexoPanelControl** below = row < VEXO_ROWS ? &unit->grid[size_t(row)][size_t(column)] : nullptr;
    if (type == VexoControlType::RBC && (!below || *below)) {
        a_MessageBox("Not enough space for a Radio Button");
        return nullptr;
    }
    if (type == VexoControlType::IRBC) {
        if (unit->channelSelectionRow != 0) {
            a_MessageBox("Channel Selection Button already exist!");
            return nullptr;
        }
        if (!below) {
            a_MessageBox("Not enough space for Button Group");
            return nullptr;
        }
        // Whatever stood below gives way whole, so no control is left listed outside the grid.
        if (*below)
            RemoveControl(*unit, *below);
        unit->channelSelectionRow = row;
    }

    auto owned = std::make_unique<VexoPanelControl>();
    VexoPanelControl* control = owned.get();
    control->type = type;
    cell = control;
    unit->controls.push_back(std::move(owned));

    VexoControlValues& values = control->values;
    switch (type) {
    case VexoControlType::SBC:
    case VexoControlType::PBC:
        values.button = {1, 0};
        break;
    case VexoControlType::RBC:
        *below = control;
        values.radio.count = 2;
        for (int i = 0; i < VEXO_RADIO_VALUES; ++i)
            values.radio.value[i] = i;
        break;
    case VexoControlType::UDMC:
        values.meter = {-80.0f, 0.0f, 0.5f};
        break;
    case VexoControlType::ABC:
        DefaultAction(*control, VEXO_ACTION_MATRIX_PRESET);
        break;
    case VexoControlType::IRBC:
        *below = control;
        values.channels.count = 2;
        break;
    default:
        break;
    }
    SetModified();
    return control;
}

void CVexoManager::DeleteControl(VexoPanelControl* control)
{
    if (!control)
        return;
    for (auto& unit : m_slots) {
        if (unit && std::any_of(unit->controls.begin(), unit->controls.end(),
                                [control](const auto& owned) { return owned.get() == control; })) {
            RemoveControl(*unit, control);
            SetModified();
            return;
        }
    }
}

int CVexoManager::SetGroupValues(int slot, int row, const VexoControlValues& record)
{
    return SetGroupValuesAt(slot, row, 0, record);
}

int CVexoManager::SetGroupValuesAt(int slot, int row, int column, const VexoControlValues& record)
{
    VexoFrontUnit* unit = Unit(slot);
    VexoPanelControl* control = ControlAt(slot, row, column);
    if (!control || (control->type != VexoControlType::RBC && control->type != VexoControlType::IRBC))
        return 0;
    const bool channelSelection = control->type == VexoControlType::IRBC;
    if (channelSelection)
        unit->activeChannel = 0;

    auto cell = [&](int r) -> VexoPanelControl*& { return unit->grid[size_t(r)][size_t(column)]; };
    int first = -1;
    for (int r = 0; r < VEXO_ROWS; ++r)
        if (cell(r) == control) {
            cell(r) = nullptr;
            if (first < 0)
                first = r;
        }
    // At least the group's own first row; at most the free rows down to row 8.
    const int wanted = std::max<int>(record.Count(), 1);
    int count = 0;
    while (count < wanted && first + count < VEXO_ROWS && !cell(first + count))
        ++count;
    if (count < wanted)
        a_MessageBox(channelSelection ? "Not enough space for Button Group" : "Not enough space for Radio Button");
    for (int r = first; r < first + count; ++r)
        cell(r) = control;
    if (channelSelection)
        RemoveColumnsFrom(*unit, count);

    control->values = record;
    control->values.SetCount(uint8_t(count));
    SetModified();
    return 1;
}

void CVexoManager::SetDefaultAction(int slot, int row, int action)
{
    VexoPanelControl* control = ControlAt(slot, row, 0);
    if (control && DefaultAction(*control, action))
        SetModified();
}

bool CVexoManager::DefaultAction(VexoPanelControl& control, int action)
{
    if (control.type != VexoControlType::ABC)
        return false;
    if (action != VEXO_ACTION_MATRIX_PRESET && action != VEXO_ACTION_REMOTE_PRESET)
        return false;
    control.values.action = {action, action};
    return true;
}

const VexoPanelControl* CVexoManager::ChannelSelection(const VexoFrontUnit& unit)
{
    if (!InRange(unit.channelSelectionRow, 1, VEXO_ROWS))
        return nullptr;
    const VexoPanelControl* control = unit.grid[size_t(unit.channelSelectionRow - 1)][0];
    return control && control->type == VexoControlType::IRBC ? control : nullptr;
}

// ---- labels ---------------------------------------------------------------------------------

bool CVexoManager::SetLabel(int slot, int n, std::string_view text)
{
    VexoFrontUnit* unit = Unit(slot);
    if (!unit || !InRange(n, 1, VEXO_LABELS))
        return false;
    if (text.find(',') != std::string_view::npos) {
        TRACE("Vexo: label %d of slot %d refused, a label can not hold ',': %.*s\n", n, slot, int(text.size()),
              text.data());
        return false;
    }
    unit->labels[size_t(n - 1)] = Cut(text);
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

bool CVexoManager::AddNames(std::vector<std::string>& names, std::string_view list)
{
    bool added = false;
    // Blanks around a name would not survive its line: the line's trailing blanks are dropped.
    for (const std::string& field : a_SplitString(std::string(list).c_str())) {
        const std::string name(Trimmed(field));
        if (name.empty() || std::find(names.begin(), names.end(), name) != names.end())
            continue;
        names.push_back(name);
        added = true;
    }
    if (added)
        SetModified();
    return added;
}

bool CVexoManager::RemoveNames(std::vector<std::string>& names, std::string_view list)
{
    bool removed = false;
    for (const std::string& field : a_SplitString(std::string(list).c_str())) {
        auto found = std::find(names.begin(), names.end(), Trimmed(field));
        if (found == names.end())
            continue;
        names.erase(found);
        removed = true;
    }
    if (removed)
        SetModified();
    return removed;
}

void CVexoManager::AddFunctions(VexoPanelControl* control, std::string_view list)
{
    if (control)
        AddNames(control->functions, list);
}

void CVexoManager::AddConnections(VexoPanelControl* control, std::string_view list)
{
    if (control)
        AddNames(control->connections, list);
}

void CVexoManager::RemoveFunctions(VexoPanelControl* control, std::string_view list)
{
    if (control)
        RemoveNames(control->functions, list);
}

void CVexoManager::RemoveConnections(VexoPanelControl* control, std::string_view list)
{
    if (control)
        RemoveNames(control->connections, list);
}

void CVexoManager::ClearFunctions(VexoPanelControl* control)
{
    if (control)
        control->functions.clear();
}

void CVexoManager::ClearConnections(VexoPanelControl* control)
{
    if (control)
        control->connections.clear();
}

std::string CVexoManager::GetFunctionText(const VexoPanelControl* control)
{
    return control ? a_BuildString(control->functions) : std::string();
}

std::string CVexoManager::GetConnectionText(const VexoPanelControl* control)
{
    return control ? a_BuildString(control->connections) : std::string();
}

// ---- the station ----------------------------------------------------------------------------

void CVexoManager::SendFind(int value)
{
    if (m_owner)
        m_owner->PostRunTimeLine("Find=" + std::to_string(value));
}

int CVexoManager::GetFindValue() const
{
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
    return CVexoLabelPage::Print(*this, m_owner->GetStationName());
}

// ---- lines ----------------------------------------------------------------------------------

void CVexoManager::SaveLines(std::ostream& out, const std::string& name) const
{
    std::string text;
    auto line = [&](const char* keyword, const std::string& value) {
        text.clear();
        text.append(name).append(1, '*').append(keyword).append(1, '=').append(value).append("\r\n");
        out.write(text.data(), std::streamsize(text.size()));
    };
    for (int slot = 1; slot <= VEXO_SLOTS; ++slot) {
        const VexoFrontUnit* unit = Unit(slot);
        if (!unit)
            continue;
        // A control that spans rows is written once, at its first cell.
        std::vector<const VexoPanelControl*> written;
        for (int row = 1; row <= VEXO_ROWS; ++row)
            for (int column = 1; column <= VEXO_COLUMNS; ++column) {
                const VexoPanelControl* control = unit->grid[size_t(row - 1)][size_t(column - 1)];
                if (!control || std::find(written.begin(), written.end(), control) != written.end())
                    continue;
                written.push_back(control);
                const std::string cell = Format("%d,%d,%d,", slot, row, column);
                line("VexoControl",
                     cell + VexoNameOfCode(VexoControlTypeNames, int(control->type)) + "," + ValuesText(*control));
                line("VexoControlFunction", cell + GetFunctionText(control));
                line("VexoControlConnection", cell + GetConnectionText(control));
            }
        std::string labels = std::to_string(slot);
        for (const std::string& label : unit->labels)
            labels += "," + label;
        line("VexoControlLabel", labels);
    }
}

int CVexoManager::LoadLine(std::string_view keyword, std::string_view value)
{
    const auto entry = std::find_if(std::begin(kLineKeywords), std::end(kLineKeywords),
                                    [keyword](const LineKeyword& known) { return keyword == known.keyword; });
    if (entry == std::end(kLineKeywords))
        return 0;
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n'))
        value.remove_suffix(1);
    if (value.size() > VALUE_LIMIT) {
        TRACE("Vexo: %s line of %zu characters not read\n", entry->keyword, value.size());
        return 0;
    }
    switch (entry->kind) {
    case LineKind::Control:
        return LoadControl(value, entry->withColumn);
    case LineKind::Functions:
        return LoadNames(value, entry->withColumn, true);
    case LineKind::Connections:
        return LoadNames(value, entry->withColumn, false);
    case LineKind::Labels:
        return LoadLabels(value);
    }
    return 0;
}

int CVexoManager::LoadControl(std::string_view value, bool withColumn)
{
    const CStringList fields = a_SplitString(std::string(value).c_str());
    const size_t typeField = withColumn ? 3 : 2;
    int slot = 0, row = 0, column = 1;
    if (fields.size() <= typeField || !ParseInt(fields[0], slot) || !ParseInt(fields[1], row) ||
        (withColumn && !ParseInt(fields[2], column))) {
        TRACE("Vexo: control line \"%.80s\" lacks slot, row, column or type\n", std::string(value).c_str());
        return 0;
    }
    bool known = false;
    const auto type = VexoControlType(VexoCodeOfName(VexoControlTypeNames, fields[typeField], &known));
    if (!known) {
        TRACE("Vexo: control line \"%.80s\" names no control type\n", std::string(value).c_str());
        return 0;
    }
    // A channel selection's columns follow the count of its line, read next.
    VexoPanelControl* control = Place(slot, row, type, column - 1);
    if (control) {
        const std::vector<std::string_view> rest(fields.begin() + long(typeField) + 1, fields.end());
        ReadValues(slot, row, column - 1, *control, rest);
    } else if (type != VexoControlType::NOC) {
        TRACE("Vexo: control line \"%.80s\" placed nothing\n", std::string(value).c_str());
    }
    return 1;
}

void CVexoManager::ReadValues(int slot, int row, int column, VexoPanelControl& control,
                              std::span<const std::string_view> fields)
{
    VexoControlValues& values = control.values;
    auto readInts = [&](int32_t* target, size_t most) {
        size_t n = 0;
        for (int number = 0; n < std::min(most, fields.size()) && ParseInt(fields[n], number); ++n)
            target[n] = number;
        return n;
    };
    switch (control.type) {
    case VexoControlType::SBC:
    case VexoControlType::PBC: {
        int32_t read[2] = {values.button.on, values.button.off};
        readInts(read, 2);
        values.button = {read[0], read[1]};
        break;
    }
    case VexoControlType::RBC: {
        VexoControlValues record = values;
        const size_t n = readInts(record.radio.value, VEXO_RADIO_VALUES);
        record.SetCount(uint8_t(n == 0 ? 0 : n - 1));
        SetGroupValuesAt(slot, row, column, record);
        break;
    }
    case VexoControlType::UDMC: {
        float* targets[] = {&values.meter.step, &values.meter.minimum, &values.meter.maximum};
        for (size_t i = 0; i < std::size(targets) && i < fields.size(); ++i)
            if (!ParseFloat(fields[i], *targets[i]))
                break;
        break;
    }
    case VexoControlType::ABC: {
        bool known = false;
        const int action = fields.empty() ? 0 : VexoCodeOfName(VexoActionNames, fields[0], &known);
        if (!known)
            break;
        if (action == VEXO_ACTION_NONE) {
            values.action = {0, 0};
        } else if (fields.size() > 1) {
            int preset = 0;
            if (sscanf(std::string(fields[1]).c_str(), "U%d", &preset) != 1)
                preset = 0;
            values.action = {action, preset};
        }
        break;
    }
    case VexoControlType::IRBC: {
        int count = 0;
        if (fields.empty() || !ParseInt(fields[0], count)) {
            TRACE("Vexo: channel selection of slot %d row %d without a count\n", slot, row);
            break;
        }
        if (!InRange(count, 1, VEXO_ROWS))
            TRACE("Vexo: channel selection of slot %d row %d: count %d out of range\n", slot, row, count);
        VexoControlValues record = values;
        record.SetCount(uint8_t(std::clamp(count, 0, VEXO_ROWS)));
        SetGroupValuesAt(slot, row, column, record);
        break;
    }
    default:
        break;
    }
}

int CVexoManager::LoadNames(std::string_view value, bool withColumn, bool functions)
{
    // Slot, row and (in the current form) column, then the names up to the end of the value.
    const int numbers = withColumn ? 3 : 2;
    int cell[3] = {0, 0, 1};
    std::string_view rest = value;
    for (int i = 0; i < numbers; ++i) {
        const size_t comma = rest.find(',');
        if (!ParseInt(rest.substr(0, comma), cell[i])) {
            TRACE("Vexo: name line \"%.80s\" lacks slot, row or column\n", std::string(value).c_str());
            return 0;
        }
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    VexoPanelControl* control = ControlAt(cell[0], cell[1], cell[2] - 1);
    if (!control) {
        TRACE("Vexo: name line \"%.80s\" for a cell without control\n", std::string(value).c_str());
        return 0;
    }
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
        rest.remove_suffix(1);
    std::vector<std::string>& names = functions ? control->functions : control->connections;
    names.clear();
    AddNames(names, rest);
    return 1;
}

int CVexoManager::LoadLabels(std::string_view value)
{
    const CStringList fields = a_SplitString(std::string(value).c_str());
    int slot = 0;
    VexoFrontUnit* unit = !fields.empty() && ParseInt(fields[0], slot) ? Unit(slot) : nullptr;
    if (!unit) {
        TRACE("Vexo: labels line \"%.80s\" names no occupied slot\n", std::string(value).c_str());
        return 0;
    }
    for (size_t n = 0; n < unit->labels.size(); ++n)
        unit->labels[n] = n + 1 < fields.size() ? Cut(fields[n + 1]) : std::string();
    SetModified();
    return 1;
}
