#pragma once
// The line rules shared by the calendar files of "timeschedule": at most 255 characters a line,
// '#' starts a comment, trailing white space is dropped, empty lines are skipped.

#include "FileStamp.h"

#include <functional>
#include <string>

enum class CalendarLine {
    Taken,    // the line made an entry
    Skipped,  // the line was read and ignored on purpose
    Erratic,  // the line could not be read: traced and skipped
    Full,     // no free entry is left: stop reading
};

constexpr size_t CALENDAR_LINE_LIMIT = 255;

// Reads the file (name relative to the project's temporary folder) and notes its stamp. False
// when it cannot be opened ("can't read <kind> file '<name>'"), and when the reading ended before
// the file's end (a read error, the program's stop, the bound): the lines before it are handled,
// and the stamp is left unknown, so that the next check reads the file again. Erratic lines are
// traced as "erratic line <n> in <kind> file '<name>'".
bool ReadCalendarLines(const std::string& relativeName, const char* kind, FileStamp& stamp,
                       const std::function<CalendarLine(const std::string& text)>& handle);
