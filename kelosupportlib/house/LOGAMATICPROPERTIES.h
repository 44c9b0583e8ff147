#pragma once
// The heating-controller control: a button-like control that mirrors the 48 data points of a
// heating controller, received from its gateway over the building-automation channel, shows
// them through its data.* keywords, sends the points a keyword changed back on the timer tick and
// opens the consumption pop-up through `info`.

#include "house/CLogamaticData.h"
#include "CMulticastLink.h"
#include "CUserControl.h"

class LOGAMATICPROPERTIES : public CUserControl {
public:
    static const Keywords KEYWORDS;
    // The channel of the heating controllers: port 1501, 48 records of 8 bytes.
    static const MulticastKind CHANNEL;
    static constexpr uint32_t DEFAULT_INTERVAL = 10000;
    static constexpr size_t KEYWORD_ROWS = 115;

    LOGAMATICPROPERTIES();
    ~LOGAMATICPROPERTIES() override;
    LOGAMATICPROPERTIES(const LOGAMATICPROPERTIES&) = delete;
    LOGAMATICPROPERTIES& operator=(const LOGAMATICPROPERTIES&) = delete;

    long OnTimer(UINT code, long param) override;

    void StartLogamaticReceiver();
    void StopLogamaticReceiver();
    // Sends the marked points to the gateway; with `force` also when none is marked (the poll).
    void SendLogamaticChanges(bool force);

    CLogamaticData& Data() { return m_data; }
    const CLogamaticData& Data() const { return m_data; }
    const CMulticastLink& Link() const { return m_link; }
    // Opens the consumption pop-up, or closes the open one.
    void ToggleInfo();

private:
    CLogamaticData m_data;
    CMulticastLink m_link;
};
