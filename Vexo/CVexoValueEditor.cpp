/*
 * Maps a control's row of the type table onto the property panel and stores typed values. Fill
 * copies captions and value texts. Edit parses field n into a copy of the values, then either
 * sends a group count through the model's group placement or stores the copy and marks the model
 * changed.
 */
#include "CVexoValueEditor.h"

#include "CVexoManager.h"
#include "VexoControlTypes.h"

void CVexoValueEditor::Fill(const VexoPanelControl& control, CVexoConfigurationPresenter::Properties& panel)
{
    const VexoControlTypeRow* info = VexoFindControlType(control.type);
    if (!info)
        return;
    // Stops at the shorter of the type's fields and the panel's captions; a selector field shows
    // the action entry instead of a value text.
    for (size_t i = 0; i < info->fields.size() && i < panel.captions.size(); ++i) {
        const VexoValueColumn& field = info->fields[i];
        panel.captions[i] = field.caption;
        if (field.Selected()) {
            // The action selector offers the matrix device's presets only.
            panel.actionShown = true;
            panel.action = control.values.action.action == VEXO_ACTION_MATRIX_PRESET ? VEXO_ACTION_MATRIX_PRESET : -1;
        } else {
            panel.values[i] = field.Text(control.values);
            panel.valueShown[i] = true;
        }
    }
    panel.connectionsOnly = info->connectionsOnly;
}

std::optional<VexoPlacement> CVexoValueEditor::Edit(VexoPanelControl& control, int slot, int row, int n,
                                                    const std::string& text)
{
    const VexoControlTypeRow* info = VexoFindControlType(control.type);
    if (!info || n < 1 || size_t(n) > info->fields.size())
        return std::nullopt;
    const VexoValueColumn& field = info->fields[size_t(n - 1)];
    // Parses into a copy, so a text that fails leaves the control's values untouched.
    VexoControlValues record = control.values;
    if (!field.ReadTyped(text, record))
        return std::nullopt;
    // A group size is not stored here: PlaceGroup in column 0 takes the record and decides the
    // rows, and its answer goes back to the caller.
    if (field.SizesGroup())
        return m_model.PlaceGroup(slot, row, 0, record);
    control.values = record;
    m_model.SetModified();
    return std::nullopt;
}
