#pragma once
// The rules of the create-stations dialog and the lines it makes, without any window.

#include "CCreateDevicePrompt.h"
#include "VexoCreateRequest.h"

#include <string>
#include <vector>

constexpr uint32_t VEXO_MAX_CREATE_COUNT = 64;
constexpr uint32_t VEXO_MAX_ADDRESS = 250;

// The verdict on the fields of an OK: the message to show (none when text is null), the
// corrected fields and whether the dialog closes.
struct CreateFieldsCheck {
    const char* text = nullptr;
    const char* caption = nullptr;
    UINT type = 0;
    uint32_t count = 0;
    uint32_t startAddress = 0;
    bool closes = true;
};
CreateFieldsCheck CheckCreateFields(uint32_t count, uint32_t startAddress);

// Object names of the node's objects whose window is of the matrix-device class, in table order.
std::vector<std::string> MatrixDevices(HOSTINFO* node);

// The form as the dialog opens on `node`.
CCreateDeviceForm InitialCreateForm(HOSTINFO* node);

// Applies the OK rules to the form (showing their message) and, when the dialog closes, fills
// the request from it.
bool ConfirmCreateForm(CCreateDeviceForm& form, VexoCreateRequest& request);

// Three lines per station: its window, its address, its connection.
std::string StationLines(const VexoCreateRequest& request);
