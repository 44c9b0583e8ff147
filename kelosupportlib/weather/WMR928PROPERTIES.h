#pragma once
// The weather-station display: a fixed panel with the temperatures and humidities of four
// sensors, the rain rate, the air pressure, the forecast as a picture and a wind gauge with an
// animated needle, fed by the station's gateway over the building-automation channel. The keys 1
// and 2 (or `info`) toggle the information window, the key 3 the day curve.

#include "CMulticastLink.h"
#include "weather/CPendingHandOver.h"
#include "CSharedBitmap.h"
#include "CUserControl.h"
#include "weather/CWMR928Data.h"
#include "weather/CWMR928Needle.h"
#include "weather/CWMR928Panel.h"

#include <array>

class WMR928PROPERTIES : public CUserControl {
public:
    static const Keywords KEYWORDS;
    // The weather stations' channel: port 1502, one record of 460 bytes, polled after 5 s of
    // silence, which is not traced.
    static const MulticastKind CHANNEL;
    static constexpr uint32_t DEFAULT_INTERVAL = 2000;
    static constexpr uintptr_t NEEDLE_TIMER = 11;
    static constexpr UINT NEEDLE_PERIOD = 1;  // ms
    // Posted by the receive thread: the newest wind direction waits for the needle. One is
    // pending at a time, however many directions come meanwhile.
    static constexpr UINT WM_WINDDIRECTION = WM_APP + 0x42;
    // The forecast pictures, in the panel's order.
    static constexpr std::array<const char*, 5> WEATHER_PICTURES = {
        ".\\Bitmaps\\rainny weather.png", ".\\Bitmaps\\sunny weather.png", ".\\Bitmaps\\halfcloudy weather.png",
        ".\\Bitmaps\\cloudy weather.png", ".\\Bitmaps\\unknown weather.png"};

    WMR928PROPERTIES();
    ~WMR928PROPERTIES() override;
    WMR928PROPERTIES(const WMR928PROPERTIES&) = delete;
    WMR928PROPERTIES& operator=(const WMR928PROPERTIES&) = delete;

    long OnTimer(UINT code, long param) override;
    void OnCreate(const CREATESTRUCT& cs) override;
    LRESULT WindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool MouseMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PaintFace(QPainter& dc, const QSize& client) override;

    void StartWMR928Receiver();
    void StopWMR928Receiver();
    // Sends the empty poll datagram; with `force` only (the timer always forces it).
    void SendWMR928Poll(bool force);
    // The receive thread's store step: a new direction is handed to the user-interface thread.
    void StoreDatagram(const uint8_t* datagram, size_t size);
    // Points the needle at a new direction and starts its animation (user-interface thread).
    void SetWMR928WindDirection(uint32_t direction);
    // One step of the needle's animation; its timer ends once the needle has arrived.
    void AnimateWMR928Needle();

    const CWMR928Data& Data() const { return m_data; }
    const CWMR928Needle& Needle() const { return m_needle; }
    const CMulticastLink& Link() const { return m_link; }
    int InfoPage() const { return m_infoPage; }
    // `info`: 1 and 2 toggle the information window, 3 the day curve; false for any other page
    // (which is kept all the same).
    bool ShowInfo(int page);

private:
    // Takes what changed into the panel and repaints only that.
    void Refresh(bool full);
    CWMR928Panel::Pictures Pictures() const;

    CWMR928Data m_data;
    CWMR928Needle m_needle;
    CWMR928Panel m_panel;
    std::array<CSharedBitmap, 5> m_weather;
    int m_infoPage = 0;
    CPendingHandOver<uint32_t> m_newDirection;
    CMulticastLink m_link;
};
