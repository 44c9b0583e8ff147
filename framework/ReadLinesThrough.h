#pragma once
// The lines of a file whose bytes come through a source of the caller's, as a reading that counts
// them does (a file of lines that a line runs).

#include "CBoundedRead.h"
#include "basalt_export.h"
#include "wintypes.h"

#include <functional>
#include <string>

// As a_ReadLinesFrom for the file open on `fd`, its bytes read through `source`; an error of the
// source ends the reading as a read error (FALSE) after the lines before it.
BASALT_EXPORT BOOL a_ReadLinesThrough(int fd, const std::string& fsPath, const CBoundedRead::Source& source,
                                      const std::function<void(std::string&)>& line);
