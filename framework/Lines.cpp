// Keyword lines and text files: normalising, splitting, reading and writing.

#include "basalt.h"
#include "CBoundedRead.h"
#include "KeywordLine.h"
#include "LineEnd.h"
#include "PlainFile.h"
#include "ReadLinesThrough.h"
#include "ReadSome.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Reports FALSE when the part is empty, so a missing keyword, path or value reads the same as an
// empty one.
BOOL Deliver(std::string_view part, std::string& out)
{
    out.assign(part);
    return out.empty() ? FALSE : TRUE;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// One decimal int32 at `p`, optionally preceded by blanks; advances `p`.
bool ReadInt(const char*& p, int32_t& value)
{
    while (IsBlank(*p))
        ++p;
    // Only a sign or a digit may start the number here, because strtoll would itself skip other
    // white space such as a newline.
    if (!(*p == '-' || *p == '+' || (*p >= '0' && *p <= '9')))
        return false;
    char* end = nullptr;
    // errno is cleared so that ERANGE can only come from this call.
    errno = 0;
    long long v = strtoll(p, &end, 10);
    // The number is parsed as long long and then held to int32 range, so "3000000000" fails.
    if (end == p || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = int32_t(v);
    p = end;
    // Trailing blanks are eaten as well, so "1 , 2 ,3 x 4" parses.
    while (IsBlank(*p))
        ++p;
    return true;
}

bool Expect(const char*& p, char c)
{
    if (*p != c)
        return false;
    ++p;
    return true;
}

// Feeds a file's bytes into lines: LF ends a line, a CR right before it is dropped, and a line
// that grows to the piece size is handed on before it goes on.
class LineSplitter {
public:
    explicit LineSplitter(const std::function<void(std::string&)>& sink) : m_sink(sink) {}

    void Feed(char c)
    {
        // A CR is held back until the next byte: before LF it is dropped, otherwise it goes back
        // into the line, so "a\rb\n" gives the line "a\rb".
        if (c == '\n') {
            m_pendingCR = false;
            Emit();
            return;
        }
        if (m_pendingCR) {
            m_pendingCR = false;
            Append('\r');
        }
        if (c == '\r')
            m_pendingCR = true;
        else
            Append(c);
    }

    // A last line without line end is still a line; a lone CR at the very end is its line end.
    void Finish()
    {
        // Dropping the pending CR makes a final "abc\r" end as "abc". Nothing is emitted for an
        // empty line, so a file ending in LF gives no extra empty line.
        m_pendingCR = false;
        if (!m_line.empty())
            Emit();
    }

private:
    void Append(char c)
    {
        // A full piece is emitted before the byte is added, so a line of 2*LINE_PIECE_SIZE+1 bytes
        // reaches the sink in three parts.
        if (m_line.size() == LINE_PIECE_SIZE)
            Emit();
        m_line.push_back(c);
    }

    void Emit()
    {
        // The sink gets the buffer itself and may change it; the buffer is cleared afterwards
        // either way.
        m_sink(m_line);
        m_line.clear();
    }

    // This is held by reference, so the function passed in must outlive the splitter, as the
    // caller's parameter does in a_ReadLinesThrough.
    const std::function<void(std::string&)>& m_sink;
    std::string m_line;
    bool m_pendingCR = false;
};

} // namespace

// For example, "win*text=a*b" gives path "win", keyword "text" and value "a*b". The '=' is found
// first, so a '*' in the value never moves the end of the path.
KeywordLineParts SplitKeywordLine(std::string_view line)
{
    KeywordLineParts parts;
    const auto lineEnd = std::find_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; });
    std::string_view text = line.substr(0, size_t(lineEnd - line.begin()));
    if (!text.empty() && text[0] == ';') {
        parts.objectPath = text;
        return parts;
    }
    const size_t equals = text.find('=');
    if (equals != std::string_view::npos) {
        parts.value = text.substr(equals + 1);
        text = text.substr(0, equals);
    }
    const size_t star = text.rfind('*');
    if (star != std::string_view::npos) {
        parts.objectPath = text.substr(0, star);
        parts.keyword = text.substr(star + 1);
    } else {
        parts.keyword = text;
    }
    return parts;
}

// Cuts the line at its first CR or LF and shifts leading blanks off in place, moving the
// terminator with them. Returns 1 only for a line with content that is not a comment; a null line
// gives 0.
int a_PrepareLine(char* line)
{
    if (!line)
        return 0;
    line[strcspn(line, "\r\n")] = '\0';
    size_t lead = strspn(line, " \t");
    if (lead)
        memmove(line, line + lead, strlen(line + lead) + 1);
    return line[0] == '\0' || line[0] == ';' ? 0 : 1;
}

int a_PrepareLine(std::string& line)
{
    if (const size_t end = FindLineEnd(line); end != std::string::npos)
        line.erase(end);
    size_t lead = line.find_first_not_of(" \t");
    // An all-blank line has no first non-blank character, so the whole line goes.
    line.erase(0, lead == std::string::npos ? line.size() : lead);
    return line.empty() || line[0] == ';' ? 0 : 1;
}

// out is emptied first, so a null line and an absent part both end with an empty out and FALSE.
BOOL a_GetObjectName(const char* line, std::string& out)
{
    out.clear();
    return line ? Deliver(SplitKeywordLine(line).objectPath, out) : FALSE;
}

BOOL a_GetKeyword(const char* line, std::string& out)
{
    out.clear();
    return line ? Deliver(SplitKeywordLine(line).keyword, out) : FALSE;
}

BOOL a_GetParameter(const char* line, std::string& out)
{
    out.clear();
    return line ? Deliver(SplitKeywordLine(line).value, out) : FALSE;
}

BOOL a_GetPartialStringFromLine(const char* line, char separator, std::string& out, int n)
{
    out.clear();
    // Field n counts from 0. With separator '\0' the whole line is field 0, and any other n fails.
    if (!line || n < 0 || (separator == '\0' && n > 0))
        return FALSE;
    if (separator == '\0') {
        out = line;
        return TRUE;
    }
    const char* start = line;
    // For example, with "a,,c" and ',': n 1 gives an empty field and TRUE, n 2 gives "c", and n 3
    // fails.
    for (int field = 0; field < n; ++field) {
        start = strchr(start, separator);
        if (!start)
            return FALSE;
        ++start;
    }
    const char* end = strchr(start, separator);
    out.assign(start, end ? size_t(end - start) : strlen(start));
    return TRUE;
}

std::string a_GetRectString(const RECT& rect)
{
    // Width and height are computed in 64 bits, so a wide RECT cannot overflow; RECT{10,20,110,70}
    // gives "10,20,100x50".
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
           std::to_string(int64_t(rect.right) - rect.left) + "x" + std::to_string(int64_t(rect.bottom) - rect.top);
}

BOOL a_ParseRectString(const char* text, RECT& rect)
{
    if (!text)
        return FALSE;
    const char* p = text;
    int32_t x = 0, y = 0, w = 0, h = 0;
    // Expects four ints with ',', ',' and 'x' or 'X' between them and nothing after the last;
    // blanks around each number are allowed.
    if (!ReadInt(p, x) || !Expect(p, ',') || !ReadInt(p, y) || !Expect(p, ',') || !ReadInt(p, w) ||
        !(Expect(p, 'x') || Expect(p, 'X')) || !ReadInt(p, h) || *p != '\0') {
        TRACE("a_ParseRectString: not a position x,y,wxh: %s\n", text);
        return FALSE;
    }
    // The size must not be negative, and right and bottom must fit in int32; "10,20,100x50" gives
    // RECT{10,20,110,70}.
    if (w < 0 || h < 0 || int64_t(x) + w > INT32_MAX || int64_t(y) + h > INT32_MAX) {
        TRACE("a_ParseRectString: size out of range: %s\n", text);
        return FALSE;
    }
    rect = RECT{x, y, x + w, y + h};
    return TRUE;
}

BOOL a_ReadLines(const std::string& fsPath, const std::function<void(std::string&)>& line)
{
    const UniqueFd in = OpenPlainFile(fsPath.c_str());
    if (!in.IsOpen()) {
        TRACE("a_ReadLines: can not open %s\n", fsPath.c_str());
        return FALSE;
    }
    return a_ReadLinesFrom(in.Get(), fsPath, line);
}

BOOL a_ReadLinesFrom(int fd, const std::string& fsPath, const std::function<void(std::string&)>& line)
{
    return a_ReadLinesThrough(fd, fsPath, [fd](char* buffer, size_t size) { return ReadSome(fd, buffer, size); }, line);
}

BOOL a_ReadLinesThrough(int fd, const std::string& fsPath, const CBoundedRead::Source& source,
                        const std::function<void(std::string&)>& line)
{
    // The size is checked against TEXT_BOUND before any line is delivered.
    if (!CBoundedRead::SizeWithinBound(fd, fsPath, CBoundedRead::TEXT_BOUND))
        return FALSE;
    LineSplitter splitter(line);
    CBoundedRead reading(fsPath, CBoundedRead::TEXT_BOUND, source);
    if (reading.ReadAll([&](const char* data, size_t size) {
            for (size_t i = 0; i < size; ++i)
                splitter.Feed(data[i]);
        }) != CBoundedRead::State::AtEnd) {
        // On a read error, lines already delivered stay delivered, but the partial last line is
        // not, since Finish is skipped.
        TRACE("a_ReadLines: read error in %s\n", fsPath.c_str());
        return FALSE;
    }
    splitter.Finish();
    return TRUE;
}

BOOL a_LoadFile(HOSTINFO* root, HWND window, const char* path)
{
    // A path and at least one target are needed. When both targets are given, root gets the lines
    // and window gets none.
    if (!path || (!root && !window)) {
        TRACE("a_LoadFile: nothing to load into\n");
        return FALSE;
    }
    return a_ReadLines(a_MapPath(path), [&](std::string& text) {
        // Blank and comment lines are skipped; the others arrive prepared.
        if (!a_PrepareLine(text))
            return;
        if (root)
            a_LoadLine(root, text.c_str(), 1);
        else
            a_SendLine(window, text.c_str());
    });
}

long a_LoadLine(HOSTINFO* object, const char* line, UINT code)
{
    // The text pointer travels in OnLoad's long parameter, and a_LineText turns it back.
    return object ? object->OnLoad(code, reinterpret_cast<long>(line)) : 0;
}

LRESULT a_SendLine(HWND window, const char* line, UINT code)
{
    return SendMessage(window, WM_APP_LINE, code, reinterpret_cast<LPARAM>(line));
}

const char* a_LineText(intptr_t line)
{
    return reinterpret_cast<const char*>(line);
}

// Joins the items with ',' and no escaping, so {"a","b"} gives "a,b", and an item holding a comma
// comes back from a_SplitString(',') as two.
std::string a_BuildString(const CStringList& list)
{
    std::string text;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i)
            text += ',';
        text += list[i];
    }
    return text;
}

// Null or empty text gives no items. Empty fields are kept, so "a,,b," gives "a", "", "b", "".
CStringList a_SplitString(const char* text, char separator)
{
    CStringList list;
    if (!text || !*text)
        return list;
    if (separator == '\0') {
        list.emplace_back(text);
        return list;
    }
    const char* start = text;
    for (;;) {
        const char* end = strchr(start, separator);
        if (!end) {
            list.emplace_back(start);
            return list;
        }
        list.emplace_back(start, size_t(end - start));
        start = end + 1;
    }
}

BOOL a_WriteText(HANDLE file, const std::string& text)
{
    // The HANDLE is taken to be a FILE*; empty text succeeds without writing anything.
    FILE* out = static_cast<FILE*>(file);
    if (!out) {
        TRACE("a_WriteText: no file\n");
        return FALSE;
    }
    if (text.empty())
        return TRUE;
    if (fwrite(text.data(), 1, text.size(), out) != text.size()) {
        TRACE("a_WriteText: write error\n");
        return FALSE;
    }
    return TRUE;
}

long a_SaveObject(HOSTINFO* object, HANDLE file, UINT saveCode)
{
    // The file handle travels in OnSave's long parameter, and a_SaveFile turns it back.
    return object ? object->OnSave(saveCode, reinterpret_cast<long>(file)) : 0;
}

LRESULT a_SendSave(HWND window, HANDLE file, UINT saveCode)
{
    return SendMessage(window, WM_APP_SAVE, saveCode, reinterpret_cast<LPARAM>(file));
}

HANDLE a_SaveFile(intptr_t file)
{
    return reinterpret_cast<HANDLE>(file);
}
