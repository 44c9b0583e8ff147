#pragma once
// The serial-parser display: the solar-thermal display's keywords and texts without a data
// source. Its five values stay zero; its worker thread only idles until the control goes.

#include "CDeviceWorker.h"
#include "house/CRecordDisplay.h"

class RS232PARSERPROPERTIES : public CRecordDisplay {
public:
    static const Keywords KEYWORDS;
    static constexpr uint32_t CHECK_PERIOD = 5000;  // ms between the timer's checks

    RS232PARSERPROPERTIES();
    ~RS232PARSERPROPERTIES() override;
    RS232PARSERPROPERTIES(const RS232PARSERPROPERTIES&) = delete;
    RS232PARSERPROPERTIES& operator=(const RS232PARSERPROPERTIES&) = delete;

    long OnTimer(UINT code, long param) override;

    void StartRS232ParserThread();
    // Stops the worker and waits for it.
    void StopRS232ParserThread();
    bool WorkerRunning() const { return m_worker.Running(); }

private:
    void RS232ParserThread();

    uint32_t m_lastCheck = 0;
    CDeviceWorker m_worker{a_GetTickCount};
};
