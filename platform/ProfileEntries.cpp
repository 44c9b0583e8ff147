#include "ProfileEntries.h"

#include "CBoundedRead.h"
#include "PlainFile.h"

#include <strings.h>

#include <cerrno>
#include <optional>
#include <utility>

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

// A section's or key's name as QSettings reads it: `%XX` a byte, `%UXXXX` and a UTF-8 sequence a
// character (one beyond Latin-1, or a byte that starts no sequence, stands as '?', which no key of
// the program holds), `\` a level. So an edit of one character is one edit here too.
std::string Unescaped(std::string_view name)
{
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            const auto character = Utf8Character(name, i);
            out += character && character->first <= 0xff ? char(character->first) : '?';
            i += character ? character->second - 1 : 0;
        } else if (c == '\\') {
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

// The line up to a ';' that stands outside double quotes.
std::string_view BeforeComment(std::string_view line)
{
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ';' && !quoted)
            return line.substr(0, i);
    }
    return line;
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
        // QSettings ends a line's name at a ';' outside quotes; only the value is taken as typed.
        const std::string_view named = BeforeComment(line);
        if (line.front() == '[') {
            section = Unescaped(Trimmed(named.substr(1, named.find(']') - 1)));
            if (strcasecmp(section.c_str(), "General") == 0)
                section.clear();
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals >= named.size())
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
