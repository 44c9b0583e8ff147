// Test plug-in: a control built on the library's control base with the table of keywords that
// the button-like controls share, so the tests reach every shared row and the click command.

#include "CSupportModule.h"
#include "CUserControlWindow.h"
#include "FillControlCombo.h"

namespace {

class ProbeControl final : public CUserControl {
public:
    ProbeControl() : CUserControl({s_keywords, Lookup::Linear, "Probe Keyword not found: %s\n"}) {}

private:
    static const CONTROLKEYWORD s_keywords[];
};

const CONTROLKEYWORD ProbeControl::s_keywords[] = {
    {" ", &CUserControl::NothingRow, 0},
    {"backgroundcolor", &CUserControl::BackgroundColorRow, KW_SAVED},
    {"bitmap", &CUserControl::BitmapRow, KW_SAVED},
    {"caption", &CUserControl::CaptionRow, KW_SAVED},
    {"click", &CUserControl::ClickRow, KW_SAVED},
    {"connection", &CUserControl::ConnectionRow, KW_COMMAND},
    {"font", &CUserControl::FontRow, KW_SAVED},
    {"interval", &CUserControl::IntervalRow, KW_SAVED},
    {"layer", &CUserControl::LayerRow, KW_COMMAND},
    {"level", &CUserControl::LayerRow, KW_COMMAND},
    {"pending", nullptr, KW_INFO},
    {"textcolor", &CUserControl::TextColorRow, KW_SAVED},
    {nullptr, nullptr, 0},
};

const CSupportModule::ControlClass kClasses[] = {
    {"PROBECTL", &CUserControlWindow::Create<ProbeControl>},
};

const CSupportModule g_module(kClasses);

}  // namespace

MODULE_EXPORT LRESULT fnCallback(UINT, HOSTINFO*, intptr_t) { return 0; }

// The library's combo filler, reachable by the tests through this module.
MODULE_EXPORT HOSTINFO* ProbeFillControlCombo(HWND combo, HOSTINFO* owner, const char* className, HOSTINFO* selected)
{
    return FillControlCombo(combo, owner, className, selected);
}
