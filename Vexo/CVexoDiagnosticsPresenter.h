#pragma once
// What the diagnostics page of a wall station shows and does, without widgets: every 500 ms the
// firmware, assembled cards and system error texts, the eleven error lamps and the state of the
// command buttons, from the station's polled state; and the service commands as keyword lines
// handed to the station.
//
// User-interface thread only, as the station is: nothing here locks. The station outlives the
// presenter (it closes its configuration window first).

#include <array>
#include <cstdint>
#include <string>

class CVexoPageStation;

class CVexoDiagnosticsPresenter {
public:
    static constexpr uint32_t REFRESH_MS = 500;
    static constexpr int LAMPS = 11;
    // The lamp pictures: bits set, bits clear, panel offline.
    static constexpr int LAMP_SET = 6060;
    static constexpr int LAMP_CLEAR = 6062;
    static constexpr int LAMP_OFFLINE = 6061;

    struct Display {
        std::string firmware;
        std::string cards;
        std::string sysErrors;
        bool buttonsEnabled = false;
        bool offChecked = false;
        bool diagnosticChecked = false;
        std::array<int, LAMPS> lamps{};
    };

    explicit CVexoDiagnosticsPresenter(CVexoPageStation& station);

    // At most every 500 ms of the tick count: false when the interval has not passed.
    bool OnTimer(uint32_t now);
    const Display& GetDisplay() const { return m_display; }
    // The caption of lamp 1..11.
    static const char* LampCaption(int lamp);
    // "2 x Vexo-4;  1 x Vexo-6"; a zero count leaves its part out.
    static std::string CardsText(int vexo4, int vexo6);

    void OnReset();
    void OnResetErrorFlags();
    // The push-like check boxes, with their state after the click.
    void OnOff(bool checked);
    void OnDiagnostic(bool checked);
    // Asks for the firmware file and hands it to the station; false when nothing was sent.
    bool OnFirmwareUpdate();

private:
    long Send(const std::string& line);

    CVexoPageStation& m_station;
    Display m_display;
    bool m_refreshed = false;
    uint32_t m_lastRefresh = 0;
};
