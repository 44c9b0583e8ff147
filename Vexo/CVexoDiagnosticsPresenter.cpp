/*
 * Turns the station's polled state into a widget-free Display and turns the page's clicks into
 * keyword lines for the station. OnTimer rereads PageState at most once per REFRESH_MS after its
 * first call. When the station reports offline, it clears the texts, disables the buttons and
 * shows every lamp as offline. Otherwise it copies firmware, error texts, card counts and
 * operating-mode checks, and lights the lamps from the error bytes through kLamps. Each command
 * goes through Send to the station's PageLine; the firmware update first asks for a readable file.
 */
#include "CVexoDiagnosticsPresenter.h"

#include "CFileDialog.h"
#include "CVexoPageStation.h"
#include "VexoStationState.h"
#include "basalt.h"

#include <unistd.h>

namespace {

// A lamp lights when any of its bits is set in either of its error bytes.
struct Lamp {
    const char* caption;
    int byte;
    uint8_t bits;
    // A byte2 of -1 means the lamp watches one byte only; in the table below only EEPROM FAULT has
    // a second byte.
    int byte2 = -1;
    uint8_t bits2 = 0;
};
// Entry i is lamp i + 1: LampCaption(1) reads kLamps[0], and OnTimer fills d.lamps[i] from
// kLamps[i].
constexpr Lamp kLamps[CVexoDiagnosticsPresenter::LAMPS] = {
    {"CONFIG CHECKSUM", 3, 0x80},       {"CONFIG VERSION", 3, 0x40},     {"CONFIG TABLE", 2, 0x04},
    {"CONTROL SET", 2, 0x02},           {"ASSEMBLED FRONT UNITS", 3, 0x08}, {"TOO MANY Vexo UNITS", 3, 0x20},
    {"MULTIPLE CAN ADDRESS", 3, 0x10},  {"MASTER POLLING", 3, 0x04},     {"RX BUFFER OVERRUN", 0, 0x02},
    {"DIP SWITCHES", 0, 0x08},          {"EEPROM FAULT", 0, 0x70, 2, 0x08},
};

}  // namespace

CVexoDiagnosticsPresenter::CVexoDiagnosticsPresenter(CVexoPageStation& station) : m_station(station)
{
    // Until the first refresh the texts are empty, the buttons disabled and every lamp shows the
    // offline picture.
    m_display.lamps.fill(LAMP_OFFLINE);
}

const char* CVexoDiagnosticsPresenter::LampCaption(int lamp)
{
    // Lamp 0, a negative number or one above LAMPS gives an empty caption instead of reading
    // outside the table.
    return lamp >= 1 && lamp <= LAMPS ? kLamps[lamp - 1].caption : "";
}

std::string CVexoDiagnosticsPresenter::CardsText(int vexo4, int vexo6)
{
    std::string text;
    if (vexo4)
        text = std::to_string(vexo4) + " x Vexo-4";
    if (vexo6)
        text += (text.empty() ? "" : ";  ") + std::to_string(vexo6) + " x Vexo-6";
    return text;
}

bool CVexoDiagnosticsPresenter::OnTimer(uint32_t now)
{
    // Unsigned subtraction survives a wrapping tick count: last 4294967000 and now 200 give 496,
    // so no refresh yet. The first call always refreshes because m_refreshed starts false.
    if (m_refreshed && now - m_lastRefresh < REFRESH_MS)
        return false;
    const VexoStationState& state = m_station.PageState();
    Display& d = m_display;
    if (state.online == 0) {
        d.firmware.clear();
        d.cards.clear();
        d.sysErrors.clear();
        d.buttonsEnabled = false;
        // The two mode check states are left as they were while offline.
        d.lamps.fill(LAMP_OFFLINE);
    } else {
        d.buttonsEnabled = true;
        d.firmware = state.firmware;
        d.sysErrors = state.sysErrorFlags;
        d.cards = CardsText(state.vexo4Count, state.vexo6Count);
        // Mode 1 checks Off, mode 2 checks Diagnostic, and any other mode checks neither.
        d.offChecked = state.operatingMode == 1;
        d.diagnosticChecked = state.operatingMode == 2;
        for (int i = 0; i < LAMPS; ++i) {
            const Lamp& lamp = kLamps[i];
            // EEPROM FAULT lights for any of the bits in 0x70 of byte 0 or for 0x08 in byte 2.
            const bool set = (state.errorFlags[size_t(lamp.byte)] & lamp.bits) ||
                             (lamp.byte2 >= 0 && (state.errorFlags[size_t(lamp.byte2)] & lamp.bits2));
            d.lamps[size_t(i)] = set ? LAMP_SET : LAMP_CLEAR;
        }
    }
    m_refreshed = true;
    m_lastRefresh = now;
    return true;
}

// The station's answer is returned; only OnFirmwareUpdate looks at it.
long CVexoDiagnosticsPresenter::Send(const std::string& line) { return m_station.PageLine(line); }

void CVexoDiagnosticsPresenter::OnReset() { Send("Reset=1"); }

void CVexoDiagnosticsPresenter::OnResetErrorFlags() { Send("ResetErrorFlags=1"); }

// Unchecking either Off or Diagnostic sends the same mode 3.
void CVexoDiagnosticsPresenter::OnOff(bool checked) { Send("OperatingMode=" + std::to_string(checked ? 1 : 3)); }

void CVexoDiagnosticsPresenter::OnDiagnostic(bool checked)
{
    Send("OperatingMode=" + std::to_string(checked ? 2 : 3));
}

bool CVexoDiagnosticsPresenter::OnFirmwareUpdate()
{
    FILEDIALOGREQUEST request;
    request.title = "Select Vexo Firmware";
    request.filters = "Vexo Firmware (*.bin)";
    request.folder = a_MakeFullPathName(nullptr, "Firmware\\Vexo");
    request.mustExist = true;
    std::string path = a_FileDialog(request);
    if (path.empty())
        return false;
    // A name with no dot after its last '/' gets ".bin": "/a.b/fw" becomes "/a.b/fw.bin". With no
    // '/', npos + 1 wraps to 0 and the whole name is searched.
    if (path.find('.', path.find_last_of('/') + 1) == std::string::npos)
        path += ".bin";
    // The station checks again; a file that cannot be read is not worth a line.
    if (access(path.c_str(), R_OK) != 0) {
        TRACE("Vexo: firmware file %s is missing or unreadable; no update started\n", path.c_str());
        return false;
    }
    // False also when the station's PageLine returns 0 for the line.
    return Send("FirmwareUpdate=" + path) != 0;
}
