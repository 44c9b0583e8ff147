#pragma once
// The serial-parser display: the solar-thermal display's keywords and texts without a data
// source. Its five values stay zero; its worker thread only idles until the control goes.

#include "CRecordDisplay.h"

#include <condition_variable>
#include <mutex>
#include <thread>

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
    // Wakes the worker and waits for it.
    void StopRS232ParserThread();
    bool WorkerRunning() const { return m_worker.joinable(); }

private:
    void RS232ParserThread();

    uint32_t m_lastCheck = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_worker;
};
