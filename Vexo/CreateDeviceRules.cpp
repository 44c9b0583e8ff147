/*
 * Checks and corrects the create-stations dialog's fields, lists a node's matrix devices, fills
 * the create request from a confirmed form and writes the project lines for the new stations.
 * ConfirmCreateForm runs CheckCreateFields and fills the request only when the dialog closes;
 * StationLines turns that request into three lines per station.
 */
#include "CreateDeviceRules.h"

#include "CMessageBox.h"

#include <cstdio>
#include <cstring>

namespace {

const char kMatrixDeviceClass[] = "Z4700";
const char kStationClass[] = "Vexo";
const char kCountCaption[] = "Number of devices to create";

}  // namespace

CreateFieldsCheck CheckCreateFields(uint32_t count, uint32_t startAddress)
{
    CreateFieldsCheck check{nullptr, nullptr, MB_OK, count, startAddress, true};
    // The checks run in order and only the first that fails shows its message: a count of 70 is
    // cut to 64 and keeps the dialog open even when the address is out of range as well.
    if (count > VEXO_MAX_CREATE_COUNT) {
        check = {"Max. 64 devices could be created at the same time!", kCountCaption, MB_ICONEXCLAMATION,
                 VEXO_MAX_CREATE_COUNT, startAddress, false};
    } else if (startAddress > VEXO_MAX_ADDRESS) {
        check = {"Address out of range!", "Invalid address", MB_OK, count, 1, false};
    } else if (count > VEXO_MAX_ADDRESS + 1 - startAddress) {
        // The address branch above leaves startAddress at 250 or below, so this subtraction cannot
        // wrap; a count of 10 from address 245 becomes 6 stations (245 to 250), and the dialog
        // still closes.
        check = {"Limiting number of devices to maximum address!", kCountCaption, MB_OK,
                 VEXO_MAX_ADDRESS + 1 - startAddress, startAddress, true};
    }
    return check;
}

std::vector<std::string> MatrixDevices(HOSTINFO* node)
{
    std::vector<std::string> devices;
    if (!node || !node->HasHostinfoTable() || !node->GetHostinfoTable())
        return devices;
    for (auto* entry = node->GetHostinfoTable()->GetFirst(); entry; entry = entry->next) {
        HOSTINFO* object = entry->value;
        if (object && object->m_hWnd && a_GetWindowClassName(object->m_hWnd) == kMatrixDeviceClass)
            devices.emplace_back(object->GetName());
    }
    return devices;
}

CCreateDeviceForm InitialCreateForm(HOSTINFO* node)
{
    CCreateDeviceForm form;
    form.devices = MatrixDevices(node);
    if (!form.devices.empty()) {
        form.target = CCreateDeviceForm::Existing;
        form.device = 0;
    }
    return form;
}

bool ConfirmCreateForm(CCreateDeviceForm& form, VexoCreateRequest& request)
{
    const CreateFieldsCheck check = CheckCreateFields(form.count, form.startAddress);
    if (check.text)
        a_MessageBox(check.text, check.type, check.caption);
    form.count = check.count;
    form.startAddress = check.startAddress;
    if (!check.closes)
        return false;
    request.dwCount = form.count;
    request.dwStartAddress = form.startAddress;
    request.szMatrixDevice[0] = '\0';
    // An index outside the list, or a name too long for the request's buffer, leaves the
    // connection empty.
    const bool listed = form.device >= 0 && size_t(form.device) < form.devices.size();
    if (form.target == CCreateDeviceForm::Existing && listed) {
        const std::string& device = form.devices[size_t(form.device)];
        if (device.size() < VEXO_DEVICE_NAME_SIZE - 1)
            memcpy(request.szMatrixDevice, device.c_str(), device.size() + 1);
    }
    return true;
}

std::string StationLines(const VexoCreateRequest& request)
{
    std::string lines;
    char line[VEXO_DEVICE_NAME_SIZE + 256];
    for (uint32_t i = 0; i < request.dwCount; ++i) {
        char name[32];
        snprintf(name, sizeof name, "%s_%d", kStationClass, int(i + 1));
        // Stations sit side by side 29 apart, the symbol width, all at y 0; for two stations from
        // address 10, Vexo_2 is at 29,0 with address 11.
        snprintf(line, sizeof line, "mfccontrol=Vexo %s \"%s\" %d,%d,10x10\n", kStationClass, name, int(29 * i), 0);
        lines += line;
        snprintf(line, sizeof line, "%s*address=%u\n", name, request.dwStartAddress + i);
        lines += line;
        snprintf(line, sizeof line, "%s*connection=%s\n", name, request.szMatrixDevice);
        lines += line;
    }
    return lines;
}
