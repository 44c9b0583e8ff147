/*
 * Writes a model's front units as project lines and reads such lines back into it. Save writes,
 * for each occupied slot, three lines per control at the control's first cell and then one labels
 * line. Load matches the keyword against current and older names, strips line endings, skips
 * values over the piece limit and hands the value to a loader. Each loader returns 1 when it took
 * the line and 0 when it skipped it with a trace. Function and connection lines find their control
 * by cell, so they need the control line to have been loaded first.
 */
#include "CVexoConfigLines.h"

#include "CVexoManager.h"
#include "VexoControlTypes.h"
#include "VexoText.h"
#include "basalt.h"

#include <algorithm>
#include <vector>

namespace {

// The longest value a project line carries in one piece.
constexpr size_t VALUE_LIMIT = LINE_PIECE_SIZE;

// The keywords of the model, older forms beside the current ones.
enum class LineKind { Control, Functions, Connections, Labels };

struct LineKeyword {
    const char* keyword;
    LineKind kind;
    // An older form has no column field, and its loaders use column 1.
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

// The values of a control as its VexoControl line carries them after the type name.
std::string ValuesText(const VexoPanelControl& control)
{
    const VexoControlTypeRow* info = VexoFindControlType(control.type);
    return info ? info->LineText(control.values) : std::string();
}

// The three lines of one control at its first cell.
void SaveControl(std::string& text, const std::string& name, const std::string& cell, const VexoPanelControl& control)
{
    auto line = [&](const char* keyword, const std::string& value) {
        // Each line is name*keyword=value plus CRLF. For example, name W1, slot 2, row 3, column 1
        // gives W1*VexoControl=2,3,1,<type>,<values>.
        text.append(name).append(1, '*').append(keyword).append(1, '=').append(value).append("\r\n");
    };
    line("VexoControl", cell + VexoNameOfCode(VexoControlTypeNames, int(control.type)) + "," + ValuesText(control));
    line("VexoControlFunction", cell + CVexoManager::GetFunctionText(&control));
    line("VexoControlConnection", cell + CVexoManager::GetConnectionText(&control));
}

}  // namespace

void CVexoConfigLines::Save(const CVexoManager& model, std::ostream& out, const std::string& name)
{
    for (int slot = 1; slot <= VEXO_SLOTS; ++slot) {
        const VexoFrontUnit* unit = model.GetFrontUnit(slot);
        if (!unit)
            continue;
        std::string text;
        // A control that spans rows is written once, at its first cell.
        std::vector<const VexoPanelControl*> written;
        for (int row = 1; row <= VEXO_ROWS; ++row)
            for (int column = 1; column <= VEXO_COLUMNS; ++column) {
                const VexoPanelControl* control = unit->grid[size_t(row - 1)][size_t(column - 1)];
                // Duplicates are found by pointer. In the row-by-row scan, a control covering
                // (1,1) and (2,1) is written only at (1,1).
                if (!control || std::find(written.begin(), written.end(), control) != written.end())
                    continue;
                written.push_back(control);
                SaveControl(text, name, VexoFormat("%d,%d,%d,", slot, row, column), *control);
            }
        // The slot comes first, then every label in order, empty ones included. For example,
        // labels A, empty and C in slot 3 give 3,A,,C.
        std::string labels = std::to_string(slot);
        for (const std::string& label : unit->labels)
            labels += "," + label;
        text.append(name).append("*VexoControlLabel=").append(labels).append("\r\n");
        // Each slot's text is written in one piece once it is complete.
        out.write(text.data(), std::streamsize(text.size()));
    }
}

int CVexoConfigLines::Load(std::string_view keyword, std::string_view value)
{
    const auto entry = std::find_if(std::begin(kLineKeywords), std::end(kLineKeywords),
                                    [keyword](const LineKeyword& known) { return keyword == known.keyword; });
    if (entry == std::end(kLineKeywords))
        return 0;
    // Line endings are stripped before the length check, so a trailing CRLF does not count towards
    // the limit.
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

int CVexoConfigLines::LoadControl(std::string_view value, bool withColumn)
{
    const CStringList fields = a_SplitString(std::string(value).c_str());
    // The type name follows slot, row and, in the current form, column, so it is field 3 or field
    // 2.
    const size_t typeField = withColumn ? 3 : 2;
    int slot = 0, row = 0, column = 1;
    if (fields.size() <= typeField || !VexoParseInt(fields[0], slot) || !VexoParseInt(fields[1], row) ||
        (withColumn && !VexoParseInt(fields[2], column))) {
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
    const VexoPlacement placed = m_model.PlaceInCell(slot, row, type, column - 1);
    // The reason is reported whether or not anything was placed.
    m_model.Report(placed.reason);
    if (placed.control) {
        // The fields after the type name are its values.
        const std::vector<std::string_view> rest(fields.begin() + long(typeField) + 1, fields.end());
        ReadValues(slot, row, column - 1, *placed.control, rest);
    } else if (type != VexoControlType::NOC) {
        TRACE("Vexo: control line \"%.80s\" placed nothing\n", std::string(value).c_str());
    }
    return 1;
}

void CVexoConfigLines::ReadValues(int slot, int row, int column, VexoPanelControl& control,
                                  std::span<const std::string_view> fields)
{
    const VexoControlTypeRow* info = VexoFindControlType(control.type);
    VexoControlValues record = control.values;
    // Values are read into a copy. If a whole-line type fails to read, the copy is reset to the
    // control's defaults; other types keep whatever was read.
    if (!info->ReadLine(fields, record) && info->wholeLine) {
        TRACE("Vexo: %s of slot %d row %d: its values are not read\n", info->kind, slot, row);
        // Its defaults stand, and a group takes its rows and columns by them.
        record = control.values;
    }
    // A group is not given the values directly. PlaceGroup lays it out by them, and its reason is
    // reported.
    if (info->Group())
        m_model.Report(m_model.PlaceGroup(slot, row, column, record).reason);
    else
        control.values = record;
}

int CVexoConfigLines::LoadNames(std::string_view value, bool withColumn, bool functions)
{
    // Slot, row and (in the current form) column, then the names up to the end of the value.
    const int numbers = withColumn ? 3 : 2;
    int cell[3] = {0, 0, 1};
    std::string_view rest = value;
    for (int i = 0; i < numbers; ++i) {
        const size_t comma = rest.find(',');
        // With no comma left, substr takes the rest. For example, the older form "2,3" reads slot
        // 2 and row 3, and leaves no names.
        if (!VexoParseInt(rest.substr(0, comma), cell[i])) {
            TRACE("Vexo: name line \"%.80s\" lacks slot, row or column\n", std::string(value).c_str());
            return 0;
        }
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    VexoPanelControl* control = m_model.GetControl(cell[0], cell[1], cell[2] - 1);
    if (!control) {
        TRACE("Vexo: name line \"%.80s\" for a cell without control\n", std::string(value).c_str());
        return 0;
    }
    // Trailing blanks are trimmed; leading ones are kept for the model to handle.
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
        rest.remove_suffix(1);
    // The line replaces the control's names rather than adding to them.
    if (functions) {
        m_model.ClearFunctions(control);
        m_model.AddFunctions(control, rest);
    } else {
        m_model.ClearConnections(control);
        m_model.AddConnections(control, rest);
    }
    return 1;
}

int CVexoConfigLines::LoadLabels(std::string_view value)
{
    const CStringList fields = a_SplitString(std::string(value).c_str());
    int slot = 0;
    VexoFrontUnit* unit = !fields.empty() && VexoParseInt(fields[0], slot) ? m_model.GetFrontUnit(slot) : nullptr;
    if (!unit) {
        TRACE("Vexo: labels line \"%.80s\" names no occupied slot\n", std::string(value).c_str());
        return 0;
    }
    // Labels that have no field are cleared. For example, "2,A" sets the first label of slot 2 to
    // A and empties the others.
    for (size_t n = 0; n < unit->labels.size(); ++n)
        unit->labels[n] = n + 1 < fields.size() ? VexoCut(fields[n + 1]) : std::string();
    // The model is marked modified even when the labels are unchanged.
    m_model.SetModified();
    return 1;
}
