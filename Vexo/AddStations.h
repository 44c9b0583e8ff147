#pragma once
// Adding wall stations to a project: the create-stations dialog, then the stations' lines
// loaded by the host as if they were typed at run time.

#include "CCreateDevicePrompt.h"
#include "VexoCreateRequest.h"

// Opens the form on `node` (cleared request, matrix devices of its table) until it closes;
// false on Cancel.
bool AskCreateRequest(HOSTINFO* node, CCreateDevicePrompt& prompt, VexoCreateRequest& request);

// Writes the lines of the requested stations to a fresh file of the project's temporary folder,
// has the host load it into the window of the node's root and removes it. 1 when loaded, 0 on
// Cancel or when the file cannot be made; nothing reaches the root then.
LRESULT AddStations(HOSTINFO* node, CCreateDevicePrompt& prompt);
