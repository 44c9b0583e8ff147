/*
 * Turns a user's layer bits into tabs: a layer counts when the page lists it and its bit is set,
 * and the tabs keep the page's order.
 */
#include "PanelTabs.h"

#include <algorithm>

namespace {

bool Holds(uint32_t userLayers, int layer)
{
    // Layers outside 0..31 are never held, which keeps the shift within the mask's 32 bits.
    return layer >= 0 && layer < 32 && (userLayers >> layer & 1) != 0;
}

}  // namespace

std::vector<WebPanelTab> PanelTabsOf(const std::vector<PanelLayer>& layers, uint32_t userLayers)
{
    std::vector<WebPanelTab> tabs;
    for (const PanelLayer& layer : layers)
        if (Holds(userLayers, layer.number))
            tabs.push_back({layer.number, layer.name});
    return tabs;
}

bool PanelHasTab(const std::vector<PanelLayer>& layers, uint32_t userLayers, int layer)
{
    return Holds(userLayers, layer) &&
           std::any_of(layers.begin(), layers.end(), [layer](const PanelLayer& entry) { return entry.number == layer; });
}

int PanelFirstTab(const std::vector<PanelLayer>& layers, uint32_t userLayers)
{
    const std::vector<WebPanelTab> tabs = PanelTabsOf(layers, userLayers);
    return tabs.empty() ? -1 : tabs.front().layer;
}
