#pragma once
// The configuration of one wall station's panel: up to three front units with their labels and
// panel controls. It enforces the placement rules, writes the configuration as keyword lines and
// reads them back, and tells the owning station after every change.
//
// Slots are 1..3, rows 1..8 and columns 0..3 here (columns are written 1..4 in lines); an
// operation given a slot, row or column out of range, or a slot without front unit, does
// nothing and answers null or 0.

#include "VexoFrontUnit.h"
#include "VexoPlacement.h"

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

class CVexoStation;
class HOSTINFO;

class CVexoManager {
public:
    explicit CVexoManager(CVexoStation* owner = nullptr);
    virtual ~CVexoManager();
    CVexoManager(const CVexoManager&) = delete;
    CVexoManager& operator=(const CVexoManager&) = delete;

    // ---- front units ----
    std::string GetUnitName(int slot) const;  // empty when the slot is empty
    int GetUnitType(int slot) const;
    // Cut to 31 characters; a name of the type table sets the type code too.
    void SetUnitType(int slot, std::string_view name);
    void AddFrontUnit(int slot);
    VexoFrontUnit* GetFrontUnit(int slot) const;
    void RemoveFrontUnit(int slot);
    void SwapFrontUnits(int a, int b);
    int CountFrontUnits() const;

    // ---- controls ----
    VexoPanelControl* GetControl(int slot, int row, int column) const;
    // Replaces the cell's control with a new one of the type and its defaults; NOC only empties
    // it. A channel selection stands in the first column and removes the controls beyond its
    // channels' columns; while it stands, no control is placed beyond them (refused with a trace).
    // Answers the reason with the control; shows nothing: the caller shows the reason's message.
    VexoPlacement Place(int slot, int row, VexoControlType type, int column);
    // Place but for the columns a new channel selection empties: a line's count decides them.
    VexoPlacement PlaceInCell(int slot, int row, VexoControlType type, int column);
    // Place, with the refusal's message handed to the station.
    VexoPanelControl* PlaceControl(int slot, int row, VexoControlType type, int column);
    // Takes the control out of its unit wherever it still stands and discards it.
    void DeleteControl(VexoPanelControl* control);
    // Count and values of the radio group or channel selection in the column of the row; answers
    // the group, or the reason why it has fewer rows than the count asks, or why there is none.
    VexoPlacement PlaceGroup(int slot, int row, int column, const VexoControlValues& record);
    // PlaceGroup in the first column, with the message handed to the station; 1 for a group.
    int SetGroupValues(int slot, int row, const VexoControlValues& record);
    void SetDefaultAction(int slot, int row, int action);
    // Hands the message of a refusal to the station, which shows it; without station it is traced.
    void Report(VexoPlaceReason reason) const;

    // ---- labels ----
    // Label n (1..8), cut to 31 characters. A ',' cannot be kept in the lines: refused with a trace.
    bool SetLabel(int slot, int n, std::string_view text);
    std::string GetLabel(int slot, int n) const;

    // ---- function and connection names ----
    // Each name of the comma-separated list that the control lacks is added at the end.
    void AddFunctions(VexoPanelControl* control, std::string_view list);
    void AddConnections(VexoPanelControl* control, std::string_view list);
    // The first equal entry of each name of the list is removed.
    void RemoveFunctions(VexoPanelControl* control, std::string_view list);
    void RemoveConnections(VexoPanelControl* control, std::string_view list);
    void ClearFunctions(VexoPanelControl* control);
    void ClearConnections(VexoPanelControl* control);
    static std::string GetFunctionText(const VexoPanelControl* control);
    static std::string GetConnectionText(const VexoPanelControl* control);

    // ---- the station ----
    void SendFind(int value);
    int GetFindValue() const;
    void SetModified();
    HOSTINFO* GetStationHostinfo() const;

    // ---- lines ----
    // "name*Keyword=value\r\n" for every control and the labels of each occupied slot.
    void SaveLines(std::ostream& out, const std::string& name) const;
    // 1 when the keyword is one of the model's and the line was taken.
    int LoadLine(std::string_view keyword, std::string_view value);

    // Writes the label page of the station and opens it; false when no page was written.
    bool PrintLabels() const;

private:
    VexoFrontUnit* Unit(int slot) const;
    // The placement, with the configuration marked changed when it changed the unit.
    VexoPlacement Marked(const VexoPlacement& placed);
    // One of a control's name lists; the operations on either are written once.
    using Names = std::vector<std::string> VexoPanelControl::*;
    static constexpr Names kFunctions = &VexoPanelControl::functions;
    static constexpr Names kConnections = &VexoPanelControl::connections;
    // A change of a list by one name; true when it changed the list.
    using NameStep = bool (*)(std::vector<std::string>& names, std::string_view name);
    // The step for each name of the comma-separated list, trimmed; a change marks the
    // configuration changed. Nothing without a control.
    void EachName(VexoPanelControl* control, Names which, std::string_view list, NameStep step);
    static void ClearNames(VexoPanelControl* control, Names which);

    std::array<std::unique_ptr<VexoFrontUnit>, VEXO_SLOTS> m_slots;
    CVexoStation* m_owner;
};
