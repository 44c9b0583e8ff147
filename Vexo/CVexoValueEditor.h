#pragma once
// The property panel's value fields of the addressed control, as its type's row of the type
// table says: their captions and texts, and a typed value stored through the configuration
// model. Shows nothing: a typed group count answers the group's placement, whose message the page
// shows.

#include "CVexoConfigurationPresenter.h"
#include "VexoPlacement.h"

#include <optional>
#include <string>

class CVexoManager;
struct VexoPanelControl;

class CVexoValueEditor {
public:
    explicit CVexoValueEditor(CVexoManager& model) : m_model(model) {}

    // The captions, texts and shown fields of the control's values, the action selector's entry
    // and which functions button the page shows.
    static void Fill(const VexoPanelControl& control, CVexoConfigurationPresenter::Properties& panel);
    // Value field n (1..3) typed for the control of the slot's row; a text that does not parse
    // stores nothing. A group's size goes through the group's placement in the first column: its
    // result is answered (the view follows it); other values answer nothing.
    std::optional<VexoPlacement> Edit(VexoPanelControl& control, int slot, int row, int n, const std::string& text);

private:
    CVexoManager& m_model;
};
