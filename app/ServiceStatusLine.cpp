/*
 * Builds the service status line from the main frame's console server, the event logger's queue
 * figures and the size of its files.
 */
#include "ServiceStatusLine.h"

#include "CEventLogger.h"
#include "CMainFrame.h"
#include "TelnetContext.h"
#include "TelnetServer.h"

#include <cstdint>

std::string ServiceStatusLine(CMainFrame& frame, const std::string& project)
{
    const TelnetContext& telnet = frame.GetTelnetContext();
    const size_t sessions = telnet.server ? telnet.server->SessionCount() : 0;
    const CEventLogger::QueueFigures events = CEventLogger::GetQueueFigures();
    // The project's name past its last slash or backslash: "/srv/p/plant.kel" gives "plant.kel".
    // With no separator, npos + 1 is 0 and the whole name is kept.
    const std::string name = project.empty() ? std::string("none") : project.substr(project.find_last_of("/\\") + 1);
    // A console whose port is zero reads "closed", whatever the session count.
    const std::string console = TelnetServerPort(&telnet) ? "sessions " + std::to_string(sessions) : "closed";
    return "project " + name + "; console " + console + "; events queued " + std::to_string(events.queued) + ", dropped " +
           std::to_string(events.dropped) + "; event log " + std::to_string(frame.GetEventLogger()->GetFilesSize()) +
           " bytes";
}
