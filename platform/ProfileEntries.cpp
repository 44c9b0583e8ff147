#include "ProfileEntries.h"

#include "CBoundedRead.h"
#include "PlainFile.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

namespace {

// Far above what the file holds; the start refuses a larger file before anything reads it.
constexpr uint64_t PROFILE_BOUND = 512 * 1024;
constexpr std::string_view UTF8_BOM = "\xef\xbb\xbf";
// What QSettings cuts around a name; a value loses blanks and tabs alone.
constexpr std::string_view NAME_BLANKS = " \t\n\v\f\r";
constexpr std::string_view VALUE_BLANKS = " \t";

std::string_view Trimmed(std::string_view text, std::string_view blanks)
{
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

int HexDigit(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The character of the UTF-8 sequence at `at` and its length in bytes; nothing when none starts there.
std::optional<std::pair<char32_t, size_t>> Utf8Character(std::string_view text, size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3 : lead >= 0xf0 && lead <= 0xf4 ? 4 : 0;
    if (length == 0 || at + length > text.size())
        return std::nullopt;
    char32_t character = lead & (0x7f >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xc0) != 0x80)
            return std::nullopt;
        character = (character << 6) | (next & 0x3f);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (character < least[length] || character > 0x10ffff || (character >= 0xd800 && character <= 0xdfff))
        return std::nullopt;
    return std::pair{character, length};
}

// The UTF-16 units QSettings decodes a name's bytes to: a byte that starts no UTF-8 sequence
// stands as U+FFFD, a character beyond U+FFFF as two units, a byte order mark in front as none.
std::u16string Units(std::string_view name)
{
    if (name.substr(0, UTF8_BOM.size()) == UTF8_BOM)
        name.remove_prefix(UTF8_BOM.size());
    std::u16string units;
    for (size_t i = 0; i < name.size(); ++i) {
        if (static_cast<unsigned char>(name[i]) < 0x80) {
            units += char16_t(name[i]);
            continue;
        }
        const auto character = Utf8Character(name, i);
        if (!character) {
            units += u'\xfffd';
        } else if (character->first > 0xffff) {
            units += char16_t(0xd800 + ((character->first - 0x10000) >> 10));
            units += char16_t(0xdc00 + ((character->first - 0x10000) & 0x3ff));
        } else {
            units += char16_t(character->first);
        }
        i += character ? character->second - 1 : 0;
    }
    return units;
}

bool IsAsciiSpace(char16_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// An escape's digits as QSettings takes them: up to a NUL, blanks around them, a `+` and a `0x`
// in front allowed, then hex digits alone.
std::optional<char16_t> EscapedNumber(std::u16string_view digits)
{
    digits = digits.substr(0, digits.find(u'\0'));
    size_t i = 0;
    while (i < digits.size() && IsAsciiSpace(digits[i]))
        ++i;
    if (i < digits.size() && digits[i] == '+')
        ++i;
    if (i + 1 < digits.size() && digits[i] == '0' && (digits[i + 1] == 'x' || digits[i + 1] == 'X'))
        i += 2;
    const size_t first = i;
    char16_t value = 0;
    for (; i < digits.size() && HexDigit(digits[i]) >= 0; ++i)
        value = char16_t(value * 16 + HexDigit(digits[i]));
    if (i == first)
        return std::nullopt;
    while (i < digits.size() && IsAsciiSpace(digits[i]))
        ++i;
    return i == digits.size() ? std::optional(value) : std::nullopt;
}

// A section's or key's name as QSettings reads it: `%XX` a byte and `%UXXXX` a character (a `%`
// whose digits it does not take stays as it is), `\` a level; a character beyond Latin-1 stands as
// '?', which no key of the program holds. So an edit of one character is one edit here too.
std::string Unescaped(std::string_view name)
{
    const std::u16string units = Units(name);
    std::string out;
    for (size_t i = 0; i < units.size();) {
        const size_t first = i + 1 < units.size() && units[i + 1] == 'U' ? i + 2 : i + 1;
        const size_t count = first == i + 2 ? 4 : 2;
        const std::optional<char16_t> escaped =
            units[i] == '%' && first + count <= units.size()
                ? EscapedNumber(std::u16string_view(units).substr(first, count))
                : std::nullopt;
        const char16_t character = escaped ? *escaped : units[i] == '\\' ? u'/' : units[i];
        out += character <= 0xff ? char(character) : '?';
        i = escaped ? first + count : i + 1;
    }
    return out;
}

bool IsLineBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// One line as QSettings reads it: `text` from its first character that is no blank, `equals` the
// offset of its first '=' outside double quotes, `end` where the physical line it ends on ends.
struct IniLine {
    std::string_view text;
    size_t start = 0;
    size_t equals = std::string_view::npos;
    size_t end = 0;
};

// The line at `at` of `data`, `at` moved past it; nothing at the end. A `"` opens a quote that runs
// on over line breaks, a `\` takes the next character (a line break too) into the line, a `;`
// outside quotes ends the line (the rest of its physical line is a comment), and a `;` that begins
// a line makes its physical line a comment.
std::optional<IniLine> NextIniLine(std::string_view data, size_t& at)
{
    IniLine line;
    size_t start = at;
    while (start < data.size() && IsLineBlank(data[start]))
        ++start;
    bool quoted = false;
    size_t i = start;
    while (i < data.size()) {
        const char c = data[i++];
        if (c == '=' && !quoted && line.equals == std::string_view::npos) {
            line.equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!quoted) {
                --i;
                break;
            }
        } else if (c == '\\' && i < data.size()) {
            const char next = data[i++];
            if (i < data.size() && ((next == '\n' && data[i] == '\r') || (next == '\r' && data[i] == '\n')))
                ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && i == start + 1) {
            i = std::min(data.find_first_of("\r\n", i), data.size());
            while (i < data.size() && IsLineBlank(data[i]))
                ++i;
            start = i;
        } else if (c == ';' && !quoted) {
            --i;
            break;
        }
    }
    at = i;
    if (i == start)
        return std::nullopt;
    line.text = data.substr(start, i - start);
    line.start = start;
    line.end = std::min(data.find_first_of("\r\n", i), data.size());
    return line;
}

// What QSettings puts before the keys below section line `header`: nothing for `General` in any
// case, else the section's name and a '/', an empty name too.
std::string SectionPrefix(std::string_view header)
{
    const size_t close = header.find(']');
    const std::string_view name =
        Trimmed(header.substr(1, close == std::string_view::npos ? close : close - 1), NAME_BLANKS);
    if (name.size() == 7 && strncasecmp(name.data(), "general", 7) == 0)
        return {};
    if (name.size() == 8 && strncasecmp(name.data(), "%general", 8) == 0)
        return std::string(name.substr(1)) + '/';
    return Unescaped(name) + '/';
}

// The number, from 1, of the physical line (ended by LF, CR LF or a CR alone) that holds each
// offset asked for, the offsets asked for in order.
class LineCounter {
public:
    explicit LineCounter(std::string_view text) : m_text(text) {}
    int At(size_t at)
    {
        for (; m_counted < at; ++m_counted)
            if (m_text[m_counted] == '\n' || (m_text[m_counted] == '\r' && m_text.substr(m_counted, 2) != "\r\n"))
                ++m_number;
        return m_number;
    }

private:
    std::string_view m_text;
    size_t m_counted = 0;
    int m_number = 1;
};

std::string TypedValue(std::string_view value)
{
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return std::string(value);
    std::string out;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\\' && i + 2 < value.size() && (value[i + 1] == '"' || value[i + 1] == '\\'))
            ++i;
        out += value[i];
    }
    return out;
}

}  // namespace

std::vector<ProfileEntry> ParseProfileEntries(std::string_view text)
{
    if (text.substr(0, UTF8_BOM.size()) == UTF8_BOM)
        text.remove_prefix(UTF8_BOM.size());
    std::vector<ProfileEntry> entries;
    std::string prefix;
    LineCounter lines(text);
    size_t at = 0;
    while (const auto line = NextIniLine(text, at)) {
        const bool carried = line->text.find_first_of("\r\n") != std::string_view::npos;
        if (line->text.front() == '[') {
            prefix = SectionPrefix(line->text);
        } else if (line->equals != std::string_view::npos) {
            // The name as QSettings reads it, the value as typed up to the end of its physical line.
            const std::string_view name = text.substr(line->start, line->equals - line->start);
            const std::string_view value = text.substr(line->equals + 1, line->end - line->equals - 1);
            entries.push_back({prefix + Unescaped(Trimmed(name, NAME_BLANKS)), TypedValue(Trimmed(value, VALUE_BLANKS)),
                               lines.At(line->start), carried});
            continue;
        }
        if (carried)
            entries.push_back({{}, {}, lines.At(line->start), true});
    }
    return entries;
}

std::optional<std::vector<ProfileEntry>> ReadProfileEntries(const std::string& file)
{
    const UniqueFd fd = OpenPlainFile(file.c_str());
    if (!fd.IsOpen())
        return errno == ENOENT ? std::optional(std::vector<ProfileEntry>()) : std::nullopt;
    std::string text;
    CBoundedRead reading(file, PROFILE_BOUND, fd.Get());
    if (reading.ReadAll([&](const char* data, size_t size) { text.append(data, size); }) !=
        CBoundedRead::State::AtEnd)
        return std::nullopt;
    return ParseProfileEntries(text);
}
