#pragma once
// What a wall station knows of its panel: the values it polls from the matrix device, the status
// word and the panel's name.

#include <array>
#include <cstdint>
#include <string>

class HOSTINFO;

// Bits of the status word the matrix device answers for a station.
enum VexoStationStatus : uint32_t {
    VEXO_STATUS_ONLINE = 0x02,
    VEXO_STATUS_ERROR = 0x08,
    VEXO_STATUS_WAIT_CONFIG = 0x10,
    VEXO_STATUS_WAIT_FIRMWARE = 0x20,
    VEXO_STATUS_UPDATE_CONFIG = 0x40,
    VEXO_STATUS_UPDATE_FIRMWARE = 0x80,
    VEXO_STATUS_NOT_USED = 0xFF000000,
};

constexpr size_t VEXO_STATE_TEXT_LENGTH = 255;
constexpr size_t VEXO_PANEL_NAME_LENGTH = 31;

struct VexoStationState {
    std::array<uint8_t, 8> errorFlags{};
    uint8_t baudrateFreeze = 0;
    int online = 0;
    std::string baudrate;        // at most 255 characters
    std::string firmware;        // at most 255 characters
    std::string sysErrorFlags;   // at most 255 characters
    HOSTINFO* station = nullptr;
    uint32_t status = 0;
    uint8_t find = 0;
    int vexo4Count = 0;
    int vexo6Count = 0;
    int runtime = 0;             // seconds
    uint8_t operatingMode = 0;   // 1 off, 2 diagnostic, 3 normal
    std::string panelName = "Untitled";  // at most 31 characters
    uint32_t ledImage = 0;       // bit (slot - 1) * 8 + (LED - 1)
};
