#pragma once
// The browser panel's page: the login page at "/" and its script and style, built into the
// program. They are the same for everyone, hold nothing of the project and are served without a
// session; the panel's content comes over its WebSocket once logged in.

#include "WebRequest.h"

#include <optional>

// The answer for a request of one of the page's files; none for any other path.
std::optional<WebResponse> WebPanelFile(const WebRequest& request);
