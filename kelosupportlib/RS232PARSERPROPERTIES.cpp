/*
 * Gives the serial-parser display the solar display's keyword rows and five zeroed records, and
 * runs a worker thread that starts with the control and only waits until the destructor wakes and
 * joins it.
 */
#include "RS232PARSERPROPERTIES.h"

#include "SOLARPROPERTIES.h"

#include <chrono>

const CUserControl::Keywords RS232PARSERPROPERTIES::KEYWORDS{SOLARPROPERTIES::ROWS, Lookup::Linear,
                                                             "RS232Parser Keyword not found: %s\n"};

RS232PARSERPROPERTIES::RS232PARSERPROPERTIES()
    : CRecordDisplay(KEYWORDS, nullptr, 4 * SOLARPROPERTIES::POINTS, StoreKind::NumberedRecords)
{
    StartRS232ParserThread();
}

RS232PARSERPROPERTIES::~RS232PARSERPROPERTIES() { StopRS232ParserThread(); }

long RS232PARSERPROPERTIES::OnTimer(UINT, long)
{
    const uint32_t now = a_GetTickCount();
    // Unsigned subtraction keeps the test right across tick wraparound: last 0xFFFFF000 and now
    // 100 give 4196, still below 5000. No check runs while the control holds the mouse.
    if (!HoldsMouse() && now - m_lastCheck > CHECK_PERIOD)
        m_lastCheck = now;
    return 0;
}

void RS232PARSERPROPERTIES::StartRS232ParserThread()
{
    // A joinable worker is already running, so a second start keeps it.
    if (m_worker.joinable())
        return;
    // Cleared so that a restart after a stop does not end at once.
    m_stopping = false;
    m_worker = std::thread(&RS232PARSERPROPERTIES::RS232ParserThread, this);
}

void RS232PARSERPROPERTIES::StopRS232ParserThread()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex, so the worker can't test the flag between this set and the notify
        // and then miss the wake.
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void RS232PARSERPROPERTIES::RS232ParserThread()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Wakes every second or on notify, and returns only once m_stopping is true.
    while (!m_wake.wait_for(lock, std::chrono::milliseconds(1000), [this] { return m_stopping; })) {
    }
}
