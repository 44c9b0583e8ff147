/*
 * Rewrites the text lines of copied objects so their positions are relative to a given left and
 * top corner, and splits text into lines. RewriteLine drops "layer" lines and keeps lines with an
 * object path, or without a parameter, as they are. It moves the coordinates of control,
 * mfccontrol, importtemplate, bitmap and textbox lines, and keeps any line it cannot parse
 * unchanged. RewriteLines joins the results with CRLF. The ForEachLine overloads cut text at LF
 * and drop a CR before it.
 */
#include "ClipboardText.h"

#include "basalt.h"

#include <cstdarg>
#include <cstdio>

namespace clipboardtext {

namespace {

// Text fields are as long as the value at most, so no field can overrun its buffer.
class Field {
public:
    // One byte more than the value, for the terminator sscanf writes.
    explicit Field(size_t size) : m_text(size + 1, '\0') {}
    char* data() { return m_text.data(); }
    const char* c_str() const { return m_text.c_str(); }

private:
    std::string m_text;
};

__attribute__((format(printf, 1, 2))) std::string Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // The first vsnprintf only measures and uses up `args`, so the copy is needed for the second
    // pass. A negative size (format error) gives an empty string.
    const int size = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(size > 0 ? size_t(size) + 1 : 1, '\0');
    if (size > 0)
        vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.resize(size > 0 ? size_t(size) : 0);
    return text;
}

// Differences are computed in long long, so x - left cannot overflow int. For x = 120 and left =
// 100, X gives 20.
struct Shift {
    long long left;
    long long top;
    long long X(int x) const { return x - left; }
    long long Y(int y) const { return y - top; }
};

std::optional<std::string> Control(const std::string& value, Shift by)
{
    unsigned exStyle = 0, style = 0;
    int x = 0, y = 0, w = 0, h = 0;
    Field cls(value.size()), name(value.size());
    // All eight fields must parse, or the line stays as it was.
    if (sscanf(value.c_str(), "%x %s \"%[^\"]\" %x %d,%d,%dx%d", &exStyle, cls.data(), name.data(), &style, &x, &y,
               &w, &h) != 8)
        return std::nullopt;
    return Printf("control=0x%08x %s \"%s\" 0x%08x %lld,%lld,%dx%d", exStyle, cls.c_str(), name.c_str(), style,
                  by.X(x), by.Y(y), w, h);
}

std::optional<std::string> MfcControl(const std::string& value, Shift by)
{
    int x = 0, y = 0, w = 0, h = 0;
    Field module(value.size()), cls(value.size()), name(value.size());
    if (sscanf(value.c_str(), "%s %s \"%[^\"]\" %d,%d,%dx%d", module.data(), cls.data(), name.data(), &x, &y, &w,
               &h) != 7)
        return std::nullopt;
    return Printf("mfccontrol=%s %s \"%s\" %lld,%lld,%dx%d", module.c_str(), cls.c_str(), name.c_str(), by.X(x),
                  by.Y(y), w, h);
}

// The word after the position is left out of the written line.
std::optional<std::string> ImportTemplate(const std::string& value, Shift by)
{
    int x = 0, y = 0;
    Field before(value.size()), name(value.size()), word(value.size());
    // Four fields are enough: the trailing word is optional and is not written.
    if (sscanf(value.c_str(), "%[^\"]\"%[^\"]\" %d,%d %s", before.data(), name.data(), &x, &y, word.data()) < 4)
        return std::nullopt;
    return Printf("importtemplate=%s \"%s\" %lld,%lld", before.c_str(), name.c_str(), by.X(x), by.Y(y));
}

// x,y,wxh, then the rest of the value (at least one character).
std::optional<std::string> Placed(const char* keyword, const std::string& value, Shift by)
{
    int x = 0, y = 0, w = 0, h = 0, consumed = -1;
    // %n is not counted in sscanf's result and is only set when the comma after the size is
    // reached. The remaining text must not be empty. For "120,80,32x32,file" shifted by (100,50),
    // the result is "bitmap=20,30,32x32,file".
    if (sscanf(value.c_str(), "%d,%d,%dx%d,%n", &x, &y, &w, &h, &consumed) != 4 || consumed < 0 ||
        size_t(consumed) >= value.size())
        return std::nullopt;
    return Printf("%s=%lld,%lld,%dx%d,", keyword, by.X(x), by.Y(y), w, h) + value.substr(size_t(consumed));
}

using Rewriter = std::optional<std::string> (*)(const std::string& value, Shift by);

struct Row {
    const char* keyword;
    Rewriter rewrite;
};

const Row kRows[] = {
    {"control", Control},
    {"mfccontrol", MfcControl},
    {"importtemplate", ImportTemplate},
    {"bitmap", [](const std::string& value, Shift by) { return Placed("bitmap", value, by); }},
    {"textbox", [](const std::string& value, Shift by) { return Placed("textbox", value, by); }},
};

}  // namespace

std::optional<std::string> RewriteLine(const std::string& line, int left, int top)
{
    std::string path, keyword, value;
    const bool hasPath = a_GetObjectName(line.c_str(), path);
    a_GetKeyword(line.c_str(), keyword);
    // An empty optional means the line is dropped; RewriteLines leaves it out.
    if (keyword == "layer")
        return std::nullopt;
    if (hasPath || !a_GetParameter(line.c_str(), value))
        return line;
    for (const Row& row : kRows) {
        if (keyword != row.keyword)
            continue;
        std::optional<std::string> moved = row.rewrite(value, Shift{left, top});
        // A row whose rewrite fails keeps the original line.
        return moved ? *moved : line;
    }
    return line;
}

std::string RewriteLines(const std::vector<std::string>& lines, int left, int top)
{
    std::string text;
    for (const std::string& line : lines)
        if (std::optional<std::string> written = RewriteLine(line, left, top))
            text += *written + "\r\n";
    return text;
}

void ForEachLine(std::string& text, const std::function<void(const char* line)>& visit)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // The buffer is cut in place, so each visited pointer is a terminated line. Text ending in
        // LF gets no empty last line, and empty text visits nothing.
        text[end] = '\0';  // the string's own terminator when there is no LF
        if (end > start && text[end - 1] == '\r')
            text[end - 1] = '\0';
        visit(text.data() + start);
        start = end + 1;
    }
}

void ForEachLine(QStringView text, const std::function<void(QStringView line)>& visit)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        // Same cutting as the std::string overload, but on views, without changing the text.
        QStringView line = text.sliced(start, end - start);
        if (line.endsWith(u'\r'))
            line.chop(1);
        visit(line);
        start = end + 1;
    }
}

std::vector<std::string> SplitLines(std::string_view text)
{
    // Copied, because ForEachLine writes terminators into the text.
    std::string cut(text);
    std::vector<std::string> lines;
    ForEachLine(cut, [&lines](const char* line) { lines.emplace_back(line); });
    return lines;
}

}  // namespace clipboardtext
