#include "ProfileEntries.h"

#include "CBoundedRead.h"
#include "PlainFile.h"

#include <cerrno>

namespace {

// Far above what the file holds; the start refuses a larger file before anything reads it.
constexpr uint64_t PROFILE_BOUND = 512 * 1024;

std::string_view Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// `count` hex digits at `at`, or -1.
long HexNumber(std::string_view text, size_t at, size_t count)
{
    if (at + count > text.size())
        return -1;
    long value = 0;
    for (size_t i = 0; i < count; ++i) {
        const int digit = HexDigit(text[at + i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// A section's or key's name as QSettings reads it: `%XX` a byte, `%UXXXX` a character (one
// beyond Latin-1 stands as '?', which no key of the program holds), `\` a level.
std::string Unescaped(std::string_view name)
{
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '\\') {
            out += '/';
        } else if (c == '%' && i + 1 < name.size() && name[i + 1] == 'U' && HexNumber(name, i + 2, 4) >= 0) {
            const long character = HexNumber(name, i + 2, 4);
            out += character <= 0xff ? char(character) : '?';
            i += 5;
        } else if (c == '%' && HexNumber(name, i + 1, 2) >= 0) {
            out += char(HexNumber(name, i + 1, 2));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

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
    std::vector<ProfileEntry> entries;
    std::string section;
    int number = 0;
    while (!text.empty()) {
        // A line ends at LF, CR LF or a CR alone, as QSettings reads it.
        const size_t end = text.find_first_of("\r\n");
        const std::string_view line = Trimmed(text.substr(0, end));
        const bool crlf = end != std::string_view::npos && text.substr(end, 2) == "\r\n";
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + (crlf ? 2 : 1));
        ++number;
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            section = Unescaped(line.substr(1, line.find(']') - 1));
            if (section == "General")
                section.clear();
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string key = Unescaped(Trimmed(line.substr(0, equals)));
        entries.push_back({section.empty() ? key : section + '/' + key, TypedValue(Trimmed(line.substr(equals + 1))),
                           number});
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
