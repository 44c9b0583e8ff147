#pragma once
// The pin controller: shows and sets the three configurable pins of a serial-to-Ethernet module.
// Its worker keeps the connection to the module named by `ip`; the control polls the pins every
// 2 s, shows each as an indicator while connected and sends a new pattern when `properties` is set.

#include "CUserControl.h"
#include "network/CXPortWorker.h"

class __attribute__((visibility("default"))) XPORTCTRLPROPERTIES : public CUserControl {
public:
    static const Keywords KEYWORDS;
    // The poll of the pin states while connected, in ticks.
    static constexpr uint32_t kPollMs = 2000;

    XPORTCTRLPROPERTIES();
    XPORTCTRLPROPERTIES(const XPORTCTRLPROPERTIES&) = delete;
    XPORTCTRLPROPERTIES& operator=(const XPORTCTRLPROPERTIES&) = delete;
    ~XPORTCTRLPROPERTIES() override;

    long OnTimer(UINT code, long param) override;
    LRESULT WindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLeftButtonUp() override {}
    // The page opens the property dialog: the right button always goes there.
    bool OnPropertyClick() override { return false; }
    void PaintFace(QPainter& dc, const QSize& client) override;
    void Drop(const QDropEvent*) override {}

    // The connection to the module; tests watch its waits.
    CXPortWorker& Worker() { return m_worker; }

private:
    static BOOL CaptionRow(REQUESTITEM* request, XPORTCTRLPROPERTIES* control);
    static BOOL IpRow(REQUESTITEM* request, XPORTCTRLPROPERTIES* control);
    static BOOL PropertiesRow(REQUESTITEM* request, XPORTCTRLPROPERTIES* control);
    static const CONTROLKEYWORD s_keywords[];

    void SetHost(const std::string& host);
    void SetPins(int states);

    std::string m_caption;
    std::string m_host;
    int m_pinStates = 0;
    uint32_t m_lastTick = 0;
    uint32_t m_lastPoll = 0;
    CXPortWorker m_worker;
};
