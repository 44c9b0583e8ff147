/*
 * Asks the prompt for a create request, turns it into station lines and has the host load them
 * into the window of the node's root. It returns 1 only when that load succeeds. Nothing is asked
 * when the root or its window is missing, and nothing is written on Cancel.
 */
#include "AddStations.h"

#include "CPartialFile.h"
#include "CreateDeviceRules.h"

#include <cerrno>
#include <cstring>
#include <string>

bool AskCreateRequest(HOSTINFO* node, CCreateDevicePrompt& prompt, VexoCreateRequest& request)
{
    // Cleared first, so a request that ConfirmCreateForm never fills stays the default one.
    request = VexoCreateRequest{};
    CCreateDeviceForm form = InitialCreateForm(node);
    return prompt.Ask(form, [&request](CCreateDeviceForm& entered) { return ConfirmCreateForm(entered, request); });
}

LRESULT AddStations(HOSTINFO* node, CCreateDevicePrompt& prompt)
{
    HOSTINFO* root = node ? a_FindRootHostinfo(node) : nullptr;
    if (!root || !root->m_hWnd) {
        TRACE("Vexo: no project window to add wall stations to\n");
        return 0;
    }
    VexoCreateRequest request;
    if (!AskCreateRequest(node, prompt, request))
        return 0;
    // The lines go through a file of their own in the temporary folder, removed when loaded.
    const std::string folder = a_MakeFullTempPathName("");
    CPartialFile file;
    if (!file.Create(folder)) {
        TRACE("Vexo: no file for the new stations in %s: %s\n", folder.c_str(), strerror(errno));
        return 0;
    }
    const std::string lines = StationLines(request);
    if (!file.Write(lines.data(), lines.size())) {
        TRACE("Vexo: writing %s failed: %s\n", file.Path().c_str(), strerror(errno));
        return 0;
    }
    return a_LoadFile(nullptr, root->m_hWnd, file.Path().c_str()) ? 1 : 0;
}
