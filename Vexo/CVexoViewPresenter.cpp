/*
 * Derives a front unit's view state from the unit record. The constructor stamps the type name,
 * type code and per-row allowed-type masks and lays out the row rectangles for the unit's kind.
 * SelectControl builds the red cell frame and the grey group or channel frames from which grid
 * cells share one control pointer. The rest answers geometry, status text and knob occupancy.
 */
#include "CVexoViewPresenter.h"

#include "VexoControlType.h"

namespace {

constexpr uint32_t kVexo4Group = 0xA0A0A0;
constexpr uint32_t kVexo6Group = 0x969696;

constexpr std::array<uint32_t, 5> kVexo4Masks = {0x80000027, 0x80000027, 0x80000027, 0x23, 0x10};
constexpr std::array<uint32_t, 6> kVexo6Masks = {0x27, 0x27, 0x27, 0x27, 0x27, 0x23};

}  // namespace

CVexoViewPresenter::CVexoViewPresenter(VexoFrontUnit& unit, int kind) : m_unit(unit)
{
    const bool vexo4 = kind == VEXO_UNIT_4;
    m_unit.typeName = vexo4 ? "Vexo-4" : "Vexo-6";
    m_unit.type = vexo4 ? VEXO_UNIT_4 : VEXO_UNIT_6;
    m_rows = vexo4 ? 5 : 6;
    // Rows 1..4 step 29 pixels: on a Vexo-4 row 2 spans y 34..62, on a Vexo-6 y 35..65.
    for (int r = 1; r <= 4; ++r)
        m_rects[size_t(r - 1)] = vexo4 ? VexoRect{5, 5 + 29 * (r - 1), 88, 33 + 29 * (r - 1)}
                                       : VexoRect{5, 6 + 29 * (r - 1), 88, 36 + 29 * (r - 1)};
    // The Vexo-4's fifth row is the tall knob cell (y 124..178), and that rectangle is also the
    // channel frame's; the Vexo-6 splits the same height into rows 5 and 6.
    if (vexo4) {
        m_rects[4] = {5, 124, 88, 178};
        m_channel.rect = m_rects[4];
    } else {
        m_rects[4] = {5, 122, 88, 152};
        m_rects[5] = {5, 151, 88, 178};
    }
    m_cellFrames.fill(NO_COLOUR);
    // Masks are written for the unit's rows only; entries past m_rows keep what the unit held.
    for (int r = 0; r < m_rows; ++r)
        m_unit.allowedTypes[size_t(r)] = vexo4 ? kVexo4Masks[size_t(r)] : kVexo6Masks[size_t(r)];
}

VexoRect CVexoViewPresenter::RowRect(int row) const
{
    return row >= 1 && row <= m_rows ? m_rects[size_t(row - 1)] : VexoRect{};
}

int CVexoViewPresenter::RowAt(int x, int y) const
{
    for (int r = 1; r <= m_rows; ++r) {
        const VexoRect& rect = m_rects[size_t(r - 1)];
        // Half-open test: a point on a right or bottom edge is outside the row. Vexo-6 rows 5 and
        // 6 both contain y 151, and row 5 wins as the first match.
        if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom)
            return r;
    }
    return 0;
}

const VexoPanelControl* CVexoViewPresenter::Cell(int row, int column) const
{
    // Bounds are the grid's, not the unit's row count, so every column of the Vexo-4 knob row 5 is
    // reachable.
    if (row < 1 || row > VEXO_ROWS || column < 0 || column >= VEXO_COLUMNS)
        return nullptr;
    return m_unit.grid[size_t(row - 1)][size_t(column)];
}

VexoRect CVexoViewPresenter::RowsFrame(int a, int b) const
{
    // Spans x 3..90 and adds 2 pixels above the first row and below the last; a row outside the
    // unit gives a zero rect, so that edge becomes -2 or 2.
    return {3, RowRect(a).top - 2, 3 + 87, RowRect(b).bottom + 2};
}

uint32_t CVexoViewPresenter::GroupColour() const { return IsVexo4() ? kVexo4Group : kVexo6Group; }

void CVexoViewPresenter::SelectControl(int row)
{
    // The previous pick's frames are cleared first, so selecting 0 only clears.
    if (m_selectedRow) {
        m_cellFrames.fill(NO_COLOUR);
        m_group.colour = NO_COLOUR;
        m_channel.colour = NO_COLOUR;
        m_selectedRow = 0;
    }
    if (row < 1 || row > m_rows)
        return;
    const VexoPanelControl* control = Cell(row);
    const int selectionRow = m_unit.channelSelectionRow;
    // On a Vexo-4, an IRBC row below the channel selection makes its offset from the selection row
    // the active channel; offsets outside 0..3 are ignored by SetActiveChannel.
    if (IsVexo4() && control && control->type == VexoControlType::IRBC && selectionRow > 0)
        SetActiveChannel(row - selectionRow);
    // Picking the knob row frames the active channel's row (selection row 2 with channel 1 frames
    // row 3). When the selection's control fills several rows, all of them get the channel frame.
    if (IsVexo4() && selectionRow > 0 && row == 5) {
        const int channelRow = selectionRow + m_unit.activeChannel;
        m_group = {RowsFrame(channelRow, channelRow), GroupColour()};
        const VexoPanelControl* selection = Cell(selectionRow);
        int last = selectionRow;
        while (last < m_rows && selection && Cell(last + 1) == selection)
            ++last;
        if (last > selectionRow)
            m_channel = {RowsFrame(selectionRow, last), GroupColour()};
    } else if (control) {
        // Any other occupied row grows up and down while neighbouring first-column cells hold the
        // same control pointer; a group frame is set only for two or more rows.
        int first = row;
        int last = row;
        while (first > 1 && Cell(first - 1) == control)
            --first;
        while (last < m_rows && Cell(last + 1) == control)
            ++last;
        if (first != last)
            m_group = {RowsFrame(first, last), GroupColour()};
    }
    m_cellFrames[size_t(row - 1)] = SELECTED_COLOUR;
    m_selectedRow = row;
}

bool CVexoViewPresenter::SetActive(bool active)
{
    // An unchanged flag answers false and leaves the pick alone.
    if (active == m_active)
        return false;
    if (!active)
        SelectControl(0);
    m_active = active;
    return true;
}

int CVexoViewPresenter::GetActiveChannel() const { return m_unit.channelSelectionRow > 0 ? m_unit.activeChannel : 0; }

void CVexoViewPresenter::SetActiveChannel(int channel)
{
    // A channel outside 0..3 is ignored and the previous one stays.
    if (channel >= 0 && channel <= 3)
        m_unit.activeChannel = channel;
}

bool CVexoViewPresenter::SetStatusText(std::string_view text)
{
    // Cuts before comparing, so a longer text whose first 31 characters match the shown text
    // counts as unchanged.
    const std::string cut(text.substr(0, STATUS_LENGTH));
    if (cut == m_status)
        return false;
    m_status = cut;
    return true;
}

uint32_t CVexoViewPresenter::CellFrame(int row) const
{
    return row >= 1 && row <= m_rows ? m_cellFrames[size_t(row - 1)] : NO_COLOUR;
}

bool CVexoViewPresenter::RowHasControl(int row) const { return Cell(row) != nullptr; }

bool CVexoViewPresenter::KnobHasControl() const
{
    // Scans every grid column of row 5, not only the active channel's.
    for (int column = 0; column < VEXO_COLUMNS; ++column)
        if (Cell(5, column))
            return true;
    return false;
}

// Without a channel selection the active channel reads 0, so column 0 is checked.
bool CVexoViewPresenter::KnobChannelHasControl() const { return Cell(5, GetActiveChannel()) != nullptr; }
