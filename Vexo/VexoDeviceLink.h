#pragma once
// How a wall station reaches its matrix device: the messages sent to the device's window, the
// configuration record the device reads, and the device's parameters the station polls and sets.

#include "VexoFrontUnit.h"
#include "wintypes.h"

#include <array>
#include <cstdint>

// Sent synchronously to the matrix device's window; lParam is the station's HOSTINFO* unless
// said otherwise. The device reads the station's CAN address from the station's object.
constexpr UINT WM_APP_VEXO_REGISTER = WM_APP + 0x0A;       // nonzero: accepted
constexpr UINT WM_APP_VEXO_CHANGEADDRESS = WM_APP + 0x0C;  // wParam old | new << 16; nonzero: accepted
constexpr UINT WM_APP_VEXO_UNREGISTER = WM_APP + 0x0D;
constexpr UINT WM_APP_VEXO_CONFIG = WM_APP + 0x28;         // lParam VexoConfigRecord*; nonzero: done
constexpr UINT WM_APP_VEXO_STATUS = WM_APP + 0x29;         // wParam CAN address; the status word

constexpr uint32_t VEXO_CONFIG_RECORD_SIZE = 64;
constexpr int VEXO_MAX_ADDRESS = 250;

// The fields in the order the device reads them; the pointers are the platform's width.
struct VexoConfigRecord {
    uint32_t size = VEXO_CONFIG_RECORD_SIZE;
    VexoFrontUnit* const* units = nullptr;  // three consecutive pointers, slots 1..3, null when empty
    uint32_t address = 0;
};

// The device parameters, one request list each.
enum VexoRequest : int {
    VEXO_REQ_ERROR_FLAGS,
    VEXO_REQ_ONLINE,
    VEXO_REQ_BAUDRATE,
    VEXO_REQ_BAUDRATE_FREEZE,
    VEXO_REQ_FIND_PANEL,
    VEXO_REQ_FIRMWARE,
    VEXO_REQ_RESET,
    VEXO_REQ_CARDS,
    VEXO_REQ_SYS_ERROR_FLAGS,
    VEXO_REQ_FIRMWARE_UPDATE,
    VEXO_REQ_RUNTIME,
    VEXO_REQ_FACTORY_DEFAULTS,
    VEXO_REQ_OPERATING_MODE,
    VEXO_REQ_LED_IMAGE,
    VEXO_REQ_TRIGGER_BUTTON,
    VEXO_REQUEST_COUNT
};

// "%s" is the station's object name.
constexpr std::array<const char*, VEXO_REQUEST_COUNT> VexoRequestNames = {
    "%s.ErrorFlags", "Online",       "CAN.Baudrate",         "%s.BaudrateFreeze", "%s.FindPanel",
    "%s.Firmware",   "Vexo.Reset",   "%s.Cards",             "Vexo.SysErrorFlags", "Vexo.FirmwareUpdate",
    "%s.Runtime",    "Vexo.FactoryDefaults", "%s.OperatingMode", "%s.LedImage",     "%s.TriggerButton",
};
