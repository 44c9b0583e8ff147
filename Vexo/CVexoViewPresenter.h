#pragma once
// What a front-unit view of the configuration page shows, without widgets: the unit's cell
// geometry and allowed control types, the picked row with its red cell frame, the grey frame of
// the rows that belong to the same multi-row control, the active flag and the status banner.
// It works on the unit record of the configuration model, which outlives it.
//
// User-interface thread only; nothing here locks.

#include "VexoFrontUnit.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct VexoRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const VexoRect&) const = default;
};

class CVexoViewPresenter {
public:
    static constexpr uint32_t NO_COLOUR = 0xFF00FF;  // a frame that is not drawn
    static constexpr uint32_t SELECTED_COLOUR = 0xFF0000;
    static constexpr int WIDTH = 94;   // the front picture
    static constexpr int HEIGHT = 189;
    static constexpr size_t STATUS_LENGTH = 31;
    static constexpr int MAX_ROWS = 6;

    struct Frame {
        VexoRect rect;
        uint32_t colour = NO_COLOUR;
        bool operator==(const Frame&) const = default;
    };

    // Sets the unit's type name, type code and allowed-type masks for its kind (VEXO_UNIT_4 or
    // VEXO_UNIT_6; any other kind is taken as a Vexo-6).
    CVexoViewPresenter(VexoFrontUnit& unit, int kind);

    VexoFrontUnit& Unit() const { return m_unit; }
    int GetUnitType() const { return m_unit.type; }
    int GetRowCount() const { return m_rows; }
    int GetSelectedRow() const { return m_selectedRow; }
    // The row rectangle of row 1..row count, in pixels of the view.
    VexoRect RowRect(int row) const;
    // The row whose cell holds the point, 0 for none.
    int RowAt(int x, int y) const;

    // Picks a row (0 clears the pick) and frames it and its group.
    void SelectControl(int row);
    void RefreshSelection() { SelectControl(m_selectedRow); }
    // A change to inactive clears the pick first; answers whether the flag changed.
    bool SetActive(bool active);
    bool IsActive() const { return m_active; }

    // The unit's active channel when it has a channel selection, else 0.
    int GetActiveChannel() const;
    void SetActiveChannel(int channel);

    // Keeps the first 31 characters; answers whether the shown text changed.
    bool SetStatusText(std::string_view text);
    const std::string& GetStatusText() const { return m_status; }

    uint32_t CellFrame(int row) const;
    // The group frame and, on a Vexo-4, the frame of the channel selection's rows.
    const Frame& GroupFrame() const { return m_group; }
    const Frame& ChannelFrame() const { return m_channel; }
    uint32_t GroupColour() const;

    // Whether a row shows its label, LED and key: a control stands in its first column.
    bool RowHasControl(int row) const;
    // Vexo-4: whether any column of the knob's row holds a control, and whether the active
    // channel's column does.
    bool KnobHasControl() const;
    bool KnobChannelHasControl() const;

private:
    const VexoPanelControl* Cell(int row, int column = 0) const;
    // The frame around rows a to b.
    VexoRect RowsFrame(int a, int b) const;
    bool IsVexo4() const { return m_unit.type == 1; }

    VexoFrontUnit& m_unit;
    int m_rows;
    std::array<VexoRect, MAX_ROWS> m_rects{};
    std::array<uint32_t, MAX_ROWS> m_cellFrames{};
    Frame m_group;
    Frame m_channel;
    int m_selectedRow = 0;
    bool m_active = false;
    std::string m_status;
};
