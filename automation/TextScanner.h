#pragma once
// Reads the fields of one line of the automation files, in the manner of a scan format: numbers
// and words skip leading white space, literals match exactly. A failed read leaves the position.

#include <cstdint>
#include <string>
#include <string_view>

class TextScanner {
public:
    explicit TextScanner(std::string_view text) : m_text(text) {}

    // White space as the C locale knows it, whatever the program's locale.
    static bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    void SkipBlanks();
    bool AtEnd() const { return m_pos >= m_text.size(); }
    // The next character when it is `c` (no white space skipped).
    bool Literal(char c);
    // A double-quoted text at the current position, up to the closing quote.
    bool Quoted(std::string& out);
    bool Quoted(std::string_view& out);
    // A run of non-blank characters, at most `maxLength` of them.
    bool Word(std::string& out, size_t maxLength = std::string::npos);
    bool Word(std::string_view& out, size_t maxLength = std::string::npos);
    // One non-blank character.
    bool Char(char& out);
    // Decimal integers; false when there is no digit or the value does not fit.
    bool Int(int& out);
    bool Unsigned(uint32_t& out);
    // The rest of the text after white space.
    std::string_view Rest();

private:
    bool Digits(uint64_t limit, uint64_t& out);

    std::string_view m_text;
    size_t m_pos = 0;
};

