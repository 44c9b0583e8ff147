/*
 * Keeps a project's layers as owned entries in list order, reads and writes each as a
 * comma-separated layer line, and keeps at most one of them active through UpdateLayer,
 * SelectLayer and AddLayer. A change of the active layer ends in Publish, which hands the root the
 * active number, and may also call Activated, which passes the number to the listener. Numbers are
 * zero-based in the list but one-based in lines, so a line starting "3," holds number 2.
 * SelectLayer runs the stored select and deselect lines through the root only after the states and
 * the root's number are set.
 */
#include "CLayerList.h"

#include "CDocumentHost.h"
#include "basalt.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// ApplyLine asks for fields 1 to 5 of the value for name, background, colour and the two lines;
// the number ahead of them is read separately with strtol.
std::string Field(const std::string& value, int n)
{
    std::string out;
    a_GetPartialStringFromLine(value.c_str(), ',', out, n);
    return out;
}

// An overlong field is shortened to LAYERENTRY::TEXT_LIMIT characters and traced by its name, so
// the line is still applied rather than refused.
std::string Bounded(std::string text, const char* what)
{
    if (text.size() > LAYERENTRY::TEXT_LIMIT) {
        TRACE("layer %s cut to %zu characters\n", what, LAYERENTRY::TEXT_LIMIT);
        text.resize(LAYERENTRY::TEXT_LIMIT);
    }
    return text;
}

}  // namespace

int CLayerList::GetActiveLayerNumber() const
{
    const LAYERENTRY* active = GetActiveLayer();
    // -1 when no layer is active; Publish hands this value to the root as well.
    return active ? active->number : -1;
}

// Numbers outside 0..MAX_LAYERS-1 are skipped because a shift by 32 or more is undefined for a
// 32-bit value; layers 0 and 3, for example, give 0x9.
uint32_t CLayerList::NumberSet() const
{
    uint32_t numbers = 0;
    for (const auto& layer : m_layers)
        if (layer->number >= 0 && layer->number < MAX_LAYERS)
            numbers |= uint32_t(1) << layer->number;
    return numbers;
}

// The first active layer in list order is returned; any further active one is only traced, its
// number shown one-based.
LAYERENTRY* CLayerList::GetActiveLayer() const
{
    LAYERENTRY* found = nullptr;
    for (const auto& layer : m_layers) {
        if (!layer->active)
            continue;
        if (found)
            TRACE("layers %d and %d are both active\n", found->number + 1, layer->number + 1);
        else
            found = layer.get();
    }
    return found;
}

CLayerList::Entries::const_iterator CLayerList::Position(int number) const
{
    // A linear search shared by FindLayer, MoveLayer and RemoveLayer; end() means no layer has the
    // number.
    return std::find_if(m_layers.begin(), m_layers.end(), [number](const auto& layer) { return layer->number == number; });
}

LAYERENTRY* CLayerList::FindLayer(int number) const
{
    const auto it = Position(number);
    return it == m_layers.end() ? nullptr : it->get();
}

// Every layer but the matching one is made inactive. The number is returned, and the listener
// called, only when the match was inactive before; an already active layer still takes the edits
// but gives -1. With no match, every layer ends inactive and the root is told -1.
int CLayerList::UpdateLayer(const LAYERENTRY* edited)
{
    if (!edited)
        return -1;
    int result = -1;
    for (const auto& layer : m_layers) {
        if (layer->number != edited->number) {
            layer->active = 0;
            continue;
        }
        layer->name = edited->name;
        layer->background = edited->background;
        layer->colour = edited->colour;
        if (!layer->active) {
            layer->active = 1;
            result = layer->number;
            Activated(layer->number);
        }
    }
    Publish();
    return result;
}

int CLayerList::SelectLayer(int number, bool runLines)
{
    // The lines may change the list, so the states change first and copies of the lines run.
    std::vector<std::string> deselectLines;
    for (const auto& layer : m_layers) {
        if (!layer->active || layer->number == number)
            continue;
        layer->active = 0;
        deselectLines.push_back(layer->deselectLine);
    }
    // The lookup comes after the deselect loop, which never touches this layer, so an already
    // active selected layer runs no deselect line.
    LAYERENTRY* selected = FindLayer(number);
    const std::string selectLine = selected ? selected->selectLine : std::string();
    if (selected)
        selected->active = 1;
    // Published before any line runs, so the lines find the new active number in the root.
    Publish();
    if (runLines && m_root) {
        for (const std::string& line : deselectLines)
            a_LoadLine(m_root, line.c_str());
        if (selected)
            a_LoadLine(m_root, selectLine.c_str());
    }
    // With no such layer, the other layers' deselect lines have still run and every layer is
    // inactive.
    if (!selected)
        return -1;
    Activated(number);
    return number;
}

bool CLayerList::ApplyLine(const std::string& value)
{
    char* end = nullptr;
    const long given = strtol(value.c_str(), &end, 10);
    // end equal to the start means no digits were read; "0" and "33" are refused by the range.
    if (end == value.c_str() || given < 1 || given > MAX_LAYERS)
        return false;
    auto entry = std::make_unique<LAYERENTRY>();
    entry->number = int(given) - 1;
    entry->name = Bounded(Field(value, 1), "name");
    entry->background = Bounded(Field(value, 2), "background");
    if (entry->background.empty())
        entry->background = DEFAULT_BACKGROUND;
    // strtoul with base 16 accepts the "0x" prefix that FormatLine writes; a field that is not hex
    // reads as 0.
    entry->colour = uint32_t(strtoul(Field(value, 3).c_str(), nullptr, 16));
    entry->selectLine = Bounded(Field(value, 4), "select line");
    entry->deselectLine = Bounded(Field(value, 5), "deselect line");
    // A line for a number already in the list replaces that entry in place, keeping its list
    // position, and only then publishes.
    for (auto& layer : m_layers) {
        if (layer->number == entry->number) {
            layer = std::move(entry);
            Publish();
            return true;
        }
    }
    m_layers.push_back(std::move(entry));
    return true;
}

std::string CLayerList::FormatLine(const LAYERENTRY& layer)
{
    // 16 characters hold "0x", up to 8 hex digits of a 32-bit colour and the NUL.
    char colour[16];
    snprintf(colour, sizeof colour, "0x%x", layer.colour);
    return "layer=" + std::to_string(layer.number + 1) + "," + layer.name + "," + layer.background + "," + colour +
           "," + layer.selectLine + "," + layer.deselectLine;
}

// Layers 0, 1 and 3 present, for example, give number 2, named "Layer 3"; the entry is appended at
// the end of the list whatever its number.
LAYERENTRY* CLayerList::AddLayer(const std::string& background, uint32_t colour)
{
    std::array<bool, MAX_LAYERS> used{};
    for (const auto& layer : m_layers)
        if (layer->number >= 0 && layer->number < MAX_LAYERS)
            used[size_t(layer->number)] = true;
    int number = 0;
    while (number < MAX_LAYERS && used[size_t(number)])
        ++number;
    if (number == MAX_LAYERS)
        return nullptr;
    auto entry = std::make_unique<LAYERENTRY>();
    entry->number = number;
    entry->name = "Layer " + std::to_string(number + 1);
    entry->background = background;
    entry->colour = colour;
    // Every existing layer is made inactive so the new one is the only active layer.
    for (auto& layer : m_layers)
        layer->active = 0;
    entry->active = 1;
    m_layers.push_back(std::move(entry));
    Activated(number);
    Publish();
    return m_layers.back().get();
}

bool CLayerList::MoveLayer(int number, int command)
{
    const auto it = Position(number);
    if (it == m_layers.end())
        return false;
    // The commands move by list position, not by layer number.
    const size_t from = size_t(it - m_layers.begin());
    size_t to = from;
    switch (command) {
    case MOVE_TO_HEAD:
        to = 0;
        break;
    case MOVE_RIGHT:
        // At the last position MOVE_RIGHT keeps to equal to from, so the call returns false;
        // MOVE_LEFT at the first position does the same.
        to = from + 1 < m_layers.size() ? from + 1 : from;
        break;
    case MOVE_LEFT:
        to = from > 0 ? from - 1 : from;
        break;
    case MOVE_TO_END:
        to = m_layers.size() - 1;
        break;
    default:
        return false;
    }
    if (to == from)
        return false;
    // Erase and insert: to indexes the list after removal, so from 1 to 3 in four entries inserts
    // at the end of the shortened three. The active layer does not change, so nothing is
    // published.
    auto layer = std::move(m_layers[from]);
    m_layers.erase(m_layers.begin() + long(from));
    m_layers.insert(m_layers.begin() + long(to), std::move(layer));
    return true;
}

bool CLayerList::RemoveLayer(int number)
{
    const auto it = Position(number);
    if (it == m_layers.end())
        return false;
    // Removing the active layer leaves none active, and Publish then hands the root -1.
    m_layers.erase(it);
    Publish();
    return true;
}

void CLayerList::Clear()
{
    m_layers.clear();
    Publish();
}

void CLayerList::Activated(int number)
{
    if (m_onActivated)
        m_onActivated(number);
}

// The root answers the view's question for the active layer and places new objects on it.
void CLayerList::Publish() const
{
    // Without a root the active number goes nowhere.
    if (m_root)
        m_root->SetActiveLayer(GetActiveLayerNumber());
}
