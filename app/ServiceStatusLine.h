#pragma once
// The short line a service manager shows for the running program: the project, the console's
// sessions, the event log's queue and the size of its files.

#include <string>

class CMainFrame;

std::string ServiceStatusLine(CMainFrame& frame, const std::string& project);
