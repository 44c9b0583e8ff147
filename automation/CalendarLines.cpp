#include "CalendarLines.h"

#include "CBoundedRead.h"
#include "PlainFile.h"
#include "basalt.h"

#include <cctype>
#include <vector>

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

// Cuts the text into lines, keeping of each at most what decides it: a line whose text (without a
// CR before its LF) is longer than the limit is overlong, and the rest of it is skipped unkept.
class LimitedLines {
public:
    using Sink = std::function<void(std::string& line, bool overlong)>;
    explicit LimitedLines(Sink sink) : m_sink(std::move(sink)) {}

    void Feed(const char* data, size_t size)
    {
        for (const char* end = data + size; data != end; ++data) {
            if (*data == '\n')
                Emit();
            else if (m_line.size() <= CALENDAR_LINE_LIMIT)
                m_line.push_back(*data);
            else
                m_overlong = true;
        }
    }
    // A last line without its LF is a line too.
    void Finish()
    {
        if (!m_line.empty() || m_overlong)
            Emit();
    }

private:
    void Emit()
    {
        const bool overlong = m_overlong || (m_line.size() > CALENDAR_LINE_LIMIT && m_line.back() != '\r');
        m_sink(m_line, overlong);
        m_line.clear();
        m_overlong = false;
    }

    Sink m_sink;
    std::string m_line;  // at most the limit and a CR
    bool m_overlong = false;
};

}  // namespace

bool ReadCalendarLines(const std::string& relativeName, const char* kind, FileStamp& stamp,
                       const std::function<CalendarLine(const std::string& text)>& handle)
{
    const std::string path = a_MakeFullTempPathName(relativeName.c_str());
    // Noted before reading: an edit while reading is seen at the next check.
    stamp = FileStamp::Of(path);
    UniqueFd fd = OpenPlainFile(path.c_str());
    if (!stamp.exists || !fd.IsOpen() || !CBoundedRead::SizeWithinBound(fd.Get(), path, CBoundedRead::TEXT_BOUND)) {
        TRACE("can't read %s file '%s'\n", kind, relativeName.c_str());
        return false;
    }
    unsigned number = 0;
    bool full = false;
    LimitedLines lines([&](std::string& line, bool overlong) {
        ++number;
        if (full)
            return;
        // An overlong line is one erratic line, not several pieces read as lines.
        StripCommentAndTrailingBlanks(line);
        if (line.empty() && !overlong)
            return;
        const CalendarLine result = overlong ? CalendarLine::Erratic : handle(line);
        if (result == CalendarLine::Erratic)
            TRACE("erratic line %u in %s file '%s'\n", number, kind, relativeName.c_str());
        else if (result == CalendarLine::Full)
            full = true;
    });
    CBoundedRead reading(path, CBoundedRead::TEXT_BOUND, fd.Get());
    std::vector<char> block(4096);
    while (!full) {
        const size_t got = reading.Read(block.data(), block.size());
        if (got == 0)
            break;
        lines.Feed(block.data(), got);
    }
    if (full)
        return true;
    if (!reading.AtEnd()) {
        // A read error, the stop or the bound: what was read is no whole table, and the next
        // check reads the unchanged file again.
        stamp = FileStamp{};
        return false;
    }
    lines.Finish();
    return true;
}
