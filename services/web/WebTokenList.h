#pragma once
// The station's tokens for machines as the file Tokens in the program folder lists them, a line
// per token:
//     NAME USER SHA-256 CREATED
// NAME names the token (1 to 64 letters, digits, '.', '_' or '-'; once in the file), USER is the
// project user it acts for (UTF-8 without blanks, of characters a project's user names can
// hold), SHA-256 is the digest
// of the token's text (64 hexadecimal digits), CREATED the time it was made (WebTokenTime.h).
// Fields are parted by spaces or tabs. Blank lines and lines that begin with '#' mean nothing.
// A line that does not read is named with its number and the reason and grants nothing; the
// others read all the same. Add and Remove change only their own line: every other line,
// comments and lines that do not read among them, stays as it was.

#include "WebTokenSecret.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct WebTokenEntry {
    std::string name;
    std::string user;
    WebTokenDigest digest{};
    std::string created;
};

class WebTokenList {
public:
    static constexpr size_t NAME_LIMIT = 64;
    static constexpr size_t USER_LIMIT = 256;

    // Reads every line of the file's text.
    explicit WebTokenList(std::string_view text = {});

    // The tokens of the lines that read, in file order.
    const std::vector<WebTokenEntry>& Entries() const { return m_entries; }
    // "line N: why" for each line that does not read, in file order. No error quotes a field that
    // is not a well-formed name: a token pasted into the file by mistake is not repeated.
    const std::vector<std::string>& Errors() const { return m_errors; }
    // The token of that name; null when none.
    const WebTokenEntry* Find(std::string_view name) const;

    // Appends the entry's line. The caller has made sure that its name and user read
    // (NameProblem, UserProblem) and that no entry has its name.
    void Add(const WebTokenEntry& entry);
    // Takes the line of the token of that name out; false when there is none.
    bool Remove(std::string_view name);
    // The file's text: its lines as read, less those removed, then those added, each ended by '\n'.
    std::string Text() const;

    // "" when the text may stand in its field, else why not.
    static std::string NameProblem(std::string_view name);
    static std::string UserProblem(std::string_view user);
    // A user as the file holds it (UTF-8) as the project's user table spells it (its code page).
    static std::string ProjectUserName(std::string_view user);

private:
    // Reads line number `number`: a token, or an error told why.
    void ReadLine(std::string_view line, size_t number);
    // Why the fields can not be a token's, "" when they can.
    std::string Problem(const std::vector<std::string_view>& fields, WebTokenEntry& entry) const;

    std::vector<std::string> m_lines;
    std::vector<WebTokenEntry> m_entries;
    std::vector<size_t> m_entryLines;  // each entry's index in m_lines
    std::vector<std::string> m_errors;
};
