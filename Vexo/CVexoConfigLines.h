#pragma once
// The configuration model's keyword lines: written after the station's own lines, one
// VexoControl, VexoControlFunction and VexoControlConnection line per control and a
// VexoControlLabel line per occupied slot, and read back one line at a time (the older keywords
// control, control_function, control_connection and button_label mean the first column).

#include <ostream>
#include <span>
#include <string>
#include <string_view>

class CVexoManager;
struct VexoPanelControl;

class CVexoConfigLines {
public:
    explicit CVexoConfigLines(CVexoManager& model) : m_model(model) {}

    // "name*Keyword=value\r\n" for every control and the labels of each occupied slot.
    static void Save(const CVexoManager& model, std::ostream& out, const std::string& name);
    // 1 when the keyword is one of the model's and the line was taken.
    int Load(std::string_view keyword, std::string_view value);

private:
    int LoadControl(std::string_view value, bool withColumn);
    // The control's values from the fields after its type name, as its type reads them.
    void ReadValues(int slot, int row, int column, VexoPanelControl& control,
                    std::span<const std::string_view> fields);
    int LoadNames(std::string_view value, bool withColumn, bool functions);
    int LoadLabels(std::string_view value);

    CVexoManager& m_model;
};
