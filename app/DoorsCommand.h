#pragma once
// Kelonet --doors: prints the table of the station's network doors as its settings open them and
// ends, without a display, the single-instance lock or any write to the station's files. The start
// writes the same table to the log pane and the standard error.

#include <string>
#include <vector>

struct CommandLine;

// Whether the main window's settings in the program folder ("Kelo.INI") turn the FTP server on
// (`ftp=1`).
bool FtpOnInKeloIni();

// The table's lines for the settings profile in use, the main window's FTP switch and the
// display platform named on the command line (or QT_QPA_PLATFORM).
std::vector<std::string> DoorTableLines(bool ftpOn, const std::string& commandLineDisplay);

// The exit code: 0 when the table was written, 2 for a program folder that is none.
int RunDoors(const CommandLine& commandLine);
