#pragma once
// One line per remote service of the main frame: where it listens, or why it does not (the
// reason as the system gives it now); and one for the event log when its configured file could not
// be opened. Printed at a headless start, where no window shows it.

#include <string>
#include <vector>

class CMainFrame;

// Waits up to `udpWaitMs` for the UDP service's thread to open its socket.
std::vector<std::string> ServiceReport(CMainFrame& frame, int udpWaitMs = 2000);
