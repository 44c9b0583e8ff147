#pragma once
// A browser session's layer tabs: the page's layers its user has, in the page's order.

#include "PanelPage.h"
#include "WebPanelHost.h"

#include <cstdint>
#include <vector>

// `userLayers`: bit n = layer n (counted from 0).
std::vector<WebPanelTab> PanelTabsOf(const std::vector<PanelLayer>& layers, uint32_t userLayers);
bool PanelHasTab(const std::vector<PanelLayer>& layers, uint32_t userLayers, int layer);
// The first tab, -1 when the user has none.
int PanelFirstTab(const std::vector<PanelLayer>& layers, uint32_t userLayers);
