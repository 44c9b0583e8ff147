#include "ServiceStatusLine.h"

#include "CEventLogger.h"
#include "CMainFrame.h"
#include "EventDatabase.h"
#include "TelnetContext.h"
#include "TelnetServer.h"

#include <sqlite3.h>

#include <cstdint>

namespace {

// The database with its rollback journal or write-ahead log; 0 while logging does not run.
uint64_t EventLogBytes(const CEventLogger& logger)
{
    sqlite3* db = logger.GetDatabase();
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    return file && *file ? EventDatabase::FilesSize(file) : 0;
}

}  // namespace

std::string ServiceStatusLine(CMainFrame& frame, const std::string& project)
{
    const TelnetContext& telnet = frame.GetTelnetContext();
    const size_t sessions = telnet.server ? telnet.server->SessionCount() : 0;
    const CEventLogger::QueueFigures events = CEventLogger::GetQueueFigures();
    const std::string name = project.empty() ? std::string("none") : project.substr(project.find_last_of("/\\") + 1);
    const std::string console = TelnetServerPort(&telnet) ? "sessions " + std::to_string(sessions) : "closed";
    return "project " + name + "; console " + console + "; events queued " + std::to_string(events.queued) + ", dropped " +
           std::to_string(events.dropped) + "; event log " + std::to_string(EventLogBytes(*frame.GetEventLogger())) +
           " bytes";
}
