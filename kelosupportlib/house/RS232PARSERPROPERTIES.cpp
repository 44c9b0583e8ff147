/*
 * Gives the serial-parser display the solar display's keyword rows with a null channel and a
 * 20-byte numbered-record image of 4 × 5 bytes. The constructor starts a worker thread that only
 * waits, and the destructor stops it before the control goes.
 */
#include "house/RS232PARSERPROPERTIES.h"

#include "house/SOLARPROPERTIES.h"

const CUserControl::Keywords RS232PARSERPROPERTIES::KEYWORDS{SOLARPROPERTIES::ROWS.data(), Lookup::Linear,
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
    // The unsigned subtraction keeps the period check right across a wrap of the tick counter. The
    // time is only recorded while the mouse is not held and more than CHECK_PERIOD ms have passed.
    if (!HoldsMouse() && now - m_lastCheck > CHECK_PERIOD)
        m_lastCheck = now;
    return 0;
}

void RS232PARSERPROPERTIES::StartRS232ParserThread()
{
    m_worker.Start([this] { RS232ParserThread(); });
}

void RS232PARSERPROPERTIES::StopRS232ParserThread() { m_worker.Stop(); }

// No line is read: the thread only waits for its stop.
void RS232PARSERPROPERTIES::RS232ParserThread()
{
    // Any result of the endless pause other than Stopped loops back into the wait.
    while (m_worker.Pause(CDeviceWorker::kForever) != CDeviceWorker::Result::Stopped) {
    }
}
