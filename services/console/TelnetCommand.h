#pragma once
// One console line run against a session's state. Runs on the user-interface thread: it looks
// objects up in the root's table and reaches them with WM_APP+0 requests to their windows.

#include "TelnetSessionState.h"

#include <string>

class ConsoleProject;
class HOSTINFO;

// Returns what goes back to the client: for "dir" the listing line, then the reply line. The
// session's user bounds what the line reaches (ConsoleRights); the project gives its layers.
std::string TelnetCommand(HOSTINFO* root, const std::string& line, TelnetSessionState& state,
                          const ConsoleProject* project = nullptr);

// The reply line for a state: [host ':'] [object '*'] [keyword '=' value [' ']] CR LF.
std::string TelnetReplyLine(const TelnetSessionState& state);
