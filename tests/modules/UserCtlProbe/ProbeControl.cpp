// Test plug-in: a control built on the library's control base with the table of keywords that
// the button-like controls share, so the tests reach every shared row and the click command.

#include "CommonRow.h"
#include "ControlClasses.h"
#include "network/FillControlCombo.h"

namespace {

const CONTROLKEYWORD kKeywords[] = {
    CommonRow::Nothing,
    CommonRow::BackgroundColor,
    CommonRow::Bitmap,
    CommonRow::Caption,
    CommonRow::Click,
    CommonRow::Connection,
    CommonRow::Font,
    CommonRow::Interval,
    CommonRow::Layer,
    CommonRow::Level,
    {"pending", nullptr, KW_INFO},
    CommonRow::TextColor,
    CommonRow::End,
};

// The table is sorted, so the same control may search it by halving.
template <CUserControl::Lookup lookup>
class ProbeControl final : public CUserControl {
public:
    static constexpr Keywords KEYWORDS{kKeywords, lookup, "Probe Keyword not found: %s\n"};

    ProbeControl() : CUserControl(KEYWORDS) {}
};


const CSupportModule::ControlClass kClasses[] = {
    ControlClassOf<ProbeControl<CUserControl::Lookup::Linear>>("PROBECTL"),
    ControlClassOf<ProbeControl<CUserControl::Lookup::Halving>>("PROBEHALVING"),
};

const CSupportModule g_module(kClasses);

}  // namespace

MODULE_EXPORT LRESULT fnCallback(UINT, HOSTINFO*, intptr_t) { return 0; }

// The library's combo filler, reachable by the tests through this module.
MODULE_EXPORT HOSTINFO* ProbeFillControlCombo(HWND combo, HOSTINFO* owner, const char* className, HOSTINFO* selected)
{
    return FillControlCombo(combo, owner, className, selected);
}
