/*
 * Parses the token file line by line into entries, errors and the raw lines, and rebuilds the text
 * after edits. The constructor keeps each raw line in m_lines and hands its form without the CR to
 * ReadLine. ReadLine records either an entry, with its index in m_entryLines, or a numbered error.
 * Problem checks the fields in order and stops at the first fault, so the fields after it are
 * never quoted. Add and Remove edit m_lines and keep m_entryLines pointing at the right lines.
 */
#include "WebTokenList.h"

#include "Cp1252.h"
#include "WebTokenTime.h"

#include <QString>

#include <algorithm>

namespace {

constexpr size_t FIELDS = 4;
constexpr char BLANKS[] = " \t";

// Splits on runs of spaces and tabs; for example "  a\tb  c" gives a, b and c, and a line of
// blanks only gives no field.
std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (size_t at = line.find_first_not_of(BLANKS); at != std::string_view::npos;
         at = line.find_first_not_of(BLANKS, at)) {
        // With no blank after the last field, find_first_of gives npos and the minimum clamps the
        // end to the line's size.
        const size_t end = std::min(line.find_first_of(BLANKS, at), line.size());
        fields.push_back(line.substr(at, end - at));
        at = end;
    }
    return fields;
}

bool IsNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

// Blanks part the fields; control characters have no place in a name.
bool IsBlankOrControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 0x00 to 0x20, space included, and DEL are refused; bytes from 0x80 up pass here and
    // are judged as UTF-8 afterwards.
    return byte <= 0x20 || byte == 0x7f;
}

bool IsComment(std::string_view line)
{
    const size_t first = line.find_first_not_of(BLANKS);
    // An empty line and a line of blanks only both count as comments.
    return first == std::string_view::npos || line[first] == '#';
}

}  // namespace

WebTokenList::WebTokenList(std::string_view text)
{
    size_t number = 0;
    while (!text.empty()) {
        // A last piece without '\n' is still a line; a text that ends in '\n' yields no empty line
        // after it.
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        m_lines.emplace_back(line);  // kept as it stands, a CR at its end too
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Numbers count every line from 1, comments and blank lines included, so errors match the
        // file.
        ReadLine(line, ++number);
    }
}

void WebTokenList::ReadLine(std::string_view line, size_t number)
{
    if (IsComment(line))
        return;
    WebTokenEntry entry;
    const std::string problem = Problem(Fields(line), entry);
    if (!problem.empty()) {
        m_errors.push_back("line " + std::to_string(number) + ": " + problem);
        return;
    }
    m_entries.push_back(std::move(entry));
    // The entry's line is the one just kept at the end of m_lines.
    m_entryLines.push_back(m_lines.size() - 1);
}

std::string WebTokenList::Problem(const std::vector<std::string_view>& fields, WebTokenEntry& entry) const
{
    if (fields.size() != FIELDS)
        return std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") +
               ", not the 4 of NAME USER SHA-256 CREATED";
    if (std::string problem = NameProblem(fields[0]); !problem.empty())
        return problem;
    // The name is kept only after it passed NameProblem, so the duplicate message below quotes
    // only a well-formed name.
    entry.name = fields[0];
    if (std::string problem = UserProblem(fields[1]); !problem.empty())
        return problem;
    entry.user = fields[1];
    const auto digest = WebTokenDigestFromHex(fields[2]);
    if (!digest)
        return "the SHA-256 is not 64 hexadecimal digits";
    entry.digest = *digest;
    if (!WebTokenTimeFromText(fields[3]))
        return "the creation time is not a UTC time as YYYY-MM-DDTHH:MM:SSZ";
    entry.created = fields[3];
    // Each new entry is checked against the earlier entries, so the first line keeps the name or
    // digest and the later line is the error. While reading, m_entryLines[i] + 1 is that earlier
    // line's number in the file.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const std::string line = std::to_string(m_entryLines[i] + 1);
        if (m_entries[i].name == entry.name)
            return "the name " + entry.name + " is on line " + line + " already";
        if (SameWebTokenDigest(m_entries[i].digest, entry.digest))
            return "the SHA-256 is that of line " + line + " already";
    }
    return {};
}

const WebTokenEntry* WebTokenList::Find(std::string_view name) const
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [name](const WebTokenEntry& entry) { return entry.name == name; });
    return found == m_entries.end() ? nullptr : &*found;
}

void WebTokenList::Add(const WebTokenEntry& entry)
{
    // The line uses single spaces and the digest in lower-case hex; nothing here checks for a
    // duplicate.
    m_lines.push_back(entry.name + ' ' + entry.user + ' ' + WebTokenDigestHex(entry.digest) + ' ' + entry.created);
    m_entries.push_back(entry);
    m_entryLines.push_back(m_lines.size() - 1);
}

bool WebTokenList::Remove(std::string_view name)
{
    const WebTokenEntry* entry = Find(name);
    if (!entry)
        return false;
    // Find returns a pointer into m_entries, so its distance from data() is the entry's index.
    const size_t index = size_t(entry - m_entries.data());
    const size_t line = m_entryLines[index];
    m_lines.erase(m_lines.begin() + std::ptrdiff_t(line));
    m_entries.erase(m_entries.begin() + std::ptrdiff_t(index));
    m_entryLines.erase(m_entryLines.begin() + std::ptrdiff_t(index));
    // Entries whose line came after the removed one move up by one; for example, removing line
    // index 2 turns an index of 5 into 4.
    for (size_t& later : m_entryLines)
        later -= later > line ? 1 : 0;
    return true;
}

std::string WebTokenList::Text() const
{
    std::string text;
    for (const std::string& line : m_lines)
        text += line + '\n';
    return text;
}

std::string WebTokenList::NameProblem(std::string_view name)
{
    if (name.empty() || name.size() > NAME_LIMIT || !std::all_of(name.begin(), name.end(), IsNameCharacter))
        return "the name is not 1 to 64 letters, digits, '.', '_' or '-'";
    return {};
}

std::string WebTokenList::UserProblem(std::string_view user)
{
    if (user.empty() || user.size() > USER_LIMIT || std::any_of(user.begin(), user.end(), IsBlankOrControl))
        return "the user is not 1 to 256 bytes without blanks or control characters";
    const QString text = QString::fromUtf8(user.data(), qsizetype(user.size()));
    // Invalid UTF-8 is replaced when decoded, so it no longer matches the original bytes after
    // encoding back.
    if (text.toUtf8() != QByteArray(user.data(), qsizetype(user.size())))
        return "the user is not UTF-8 text";
    // The same round trip as StationText: a character the code page lacks does not come back
    // unchanged.
    if (a_AnsiToQString(a_QStringToAnsi(text)) != text)
        return "the user holds characters that the project's user names can not";
    return {};
}

std::string WebTokenList::ProjectUserName(std::string_view user)
{
    // Converts without any check, relying on the user having passed UserProblem.
    return a_QStringToAnsi(QString::fromUtf8(user.data(), qsizetype(user.size())));
}
