#pragma once
// The program's version text, shown by the splash and the About box, written into every main
// file ("version=") and sent in the discovery reply.

#include <string>

// "V " and the build's file version cut before its third comma ("V 1.0.0"); empty when the
// build carries no version.
std::string GetProgramVersion();

// The version text of a file version as written in version resources: blanks are skipped,
// the first two commas become '.', the walk stops at the third comma. "3, 1, 0, 12" gives
// "V 3.1.0", "3.1.0.12" gives "V 3.1.0.12", an empty version gives "".
std::string FormatProgramVersion(const std::string& fileVersion);
