#pragma once
// What one build of the outlook bar chooses: its layout distances and how often the current
// tab's folder groups are listed again. The defaults are the workspace's bar.

#include "OutlookLayout.h"

struct OutlookBarSettings {
    outlooklayout::Metrics metrics;
    int refreshPeriodMs = 5000;
};
