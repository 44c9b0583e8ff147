#include "CalendarLines.h"

#include "PlainFile.h"
#include "basalt.h"

#include <ext/stdio_filebuf.h>

#include <cctype>
#include <istream>

namespace {

void StripCommentAndTrailingBlanks(std::string& line)
{
    const size_t comment = line.find('#');
    if (comment != std::string::npos)
        line.erase(comment);
    size_t end = line.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(line[end - 1])))
        --end;
    line.erase(end);
}

}  // namespace

bool ReadCalendarLines(const std::string& relativeName, const char* kind, FileStamp& stamp,
                       const std::function<CalendarLine(const std::string& text)>& handle)
{
    const std::string path = a_MakeFullTempPathName(relativeName.c_str());
    // Noted before reading: an edit while reading is seen at the next check.
    stamp = FileStamp::Of(path);
    UniqueFd fd = OpenPlainFile(path.c_str());
    if (!stamp.exists || !fd.IsOpen()) {
        TRACE("can't read %s file '%s'\n", kind, relativeName.c_str());
        return false;
    }
    __gnu_cxx::stdio_filebuf<char> file(fd.Release(), std::ios::in);  // closes the descriptor
    std::istream in(&file);
    std::string line;
    for (unsigned number = 1; std::getline(in, line); ++number) {
        // An overlong line is one erratic line, not several pieces read as lines.
        const bool overlong = line.size() > CALENDAR_LINE_LIMIT + (line.empty() || line.back() != '\r' ? 0 : 1);
        StripCommentAndTrailingBlanks(line);
        if (line.empty() && !overlong)
            continue;
        const CalendarLine result = overlong ? CalendarLine::Erratic : handle(line);
        if (result == CalendarLine::Erratic)
            TRACE("erratic line %u in %s file '%s'\n", number, kind, relativeName.c_str());
        else if (result == CalendarLine::Full)
            break;
    }
    return true;
}
