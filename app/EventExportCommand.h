#pragma once
// Kelonet --export-events: writes the event log as CSV to the standard output and ends, without a
// display, the single-instance lock or any write to the station's files.

struct CommandLine;

// The exit code: 0 when everything was written, 1 when the database or the output failed, 2 for a
// program folder that is none (the reason on the standard error).
int RunEventExport(const CommandLine& commandLine);
