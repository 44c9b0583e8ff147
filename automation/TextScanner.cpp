/*
 * Reads fields from a string_view by moving one cursor, m_pos, forward. Each reader looks at the
 * text at the cursor and moves the cursor only past what it accepts. Word, Char, Int, Unsigned and
 * Rest skip white space first, and that skip stays even when the read then fails; Literal and
 * Quoted do not skip. The std::string overloads call the string_view ones and copy the result. Int
 * and Unsigned share Digits, which applies an upper limit.
 */
#include "TextScanner.h"

#include <climits>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void TextScanner::SkipBlanks()
{
    while (m_pos < m_text.size() && IsSpace(m_text[m_pos]))
        ++m_pos;
}

bool TextScanner::Literal(char c)
{
    if (m_pos >= m_text.size() || m_text[m_pos] != c)
        return false;
    ++m_pos;
    return true;
}

bool TextScanner::Quoted(std::string& out)
{
    std::string_view view;
    if (!Quoted(view))
        return false;
    out.assign(view);
    return true;
}

bool TextScanner::Quoted(std::string_view& out)
{
    if (m_pos >= m_text.size() || m_text[m_pos] != '"')
        return false;
    // The closing quote is simply the next '"', with no escapes; without one the read fails and
    // the cursor stays on the opening quote.
    const size_t close = m_text.find('"', m_pos + 1);
    if (close == std::string_view::npos)
        return false;
    // For `"ab" x` at 0, close is 3, out is "ab" and the cursor moves to 4.
    out = m_text.substr(m_pos + 1, close - m_pos - 1);
    m_pos = close + 1;
    return true;
}

bool TextScanner::Word(std::string& out, size_t maxLength)
{
    std::string_view view;
    if (!Word(view, maxLength))
        return false;
    out.assign(view);
    return true;
}

bool TextScanner::Word(std::string_view& out, size_t maxLength)
{
    SkipBlanks();
    const size_t begin = m_pos;
    // For "abcdef" with maxLength 3, out is "abc" and "def" is left for the next read.
    while (m_pos < m_text.size() && !IsSpace(m_text[m_pos]) && m_pos - begin < maxLength)
        ++m_pos;
    // Fails at the end or on blanks only, with those blanks already consumed.
    if (m_pos == begin)
        return false;
    out = m_text.substr(begin, m_pos - begin);
    return true;
}

bool TextScanner::Char(char& out)
{
    SkipBlanks();
    if (m_pos >= m_text.size())
        return false;
    out = m_text[m_pos++];
    return true;
}

bool TextScanner::Digits(uint64_t limit, uint64_t& out)
{
    size_t at = m_pos;
    if (at >= m_text.size() || !IsDigit(m_text[at]))
        return false;
    uint64_t value = 0;
    for (; at < m_text.size() && IsDigit(m_text[at]); ++at) {
        value = value * 10 + uint64_t(m_text[at] - '0');
        // Checking after every digit keeps value at most limit*10+9, which cannot overflow for
        // limits up to UINT32_MAX; on failure the cursor does not move.
        if (value > limit)
            return false;
    }
    m_pos = at;
    out = value;
    return true;
}

bool TextScanner::Int(int& out)
{
    SkipBlanks();
    const size_t start = m_pos;
    bool negative = false;
    // Digits skips no blanks, so "- 5" fails.
    if (m_pos < m_text.size() && (m_text[m_pos] == '-' || m_text[m_pos] == '+'))
        negative = m_text[m_pos++] == '-';
    uint64_t magnitude = 0;
    // The negative limit is one higher so that "-2147483648" reads as INT_MIN.
    if (!Digits(negative ? uint64_t(INT_MAX) + 1 : uint64_t(INT_MAX), magnitude)) {
        // Puts the cursor back on the sign so that a sign is never consumed on its own.
        m_pos = start;
        return false;
    }
    out = negative ? int(-int64_t(magnitude)) : int(magnitude);
    return true;
}

bool TextScanner::Unsigned(uint32_t& out)
{
    SkipBlanks();
    uint64_t value = 0;
    // No sign is accepted, so "+5" fails.
    if (!Digits(UINT32_MAX, value))
        return false;
    out = uint32_t(value);
    return true;
}

std::string_view TextScanner::Rest()
{
    SkipBlanks();
    std::string_view rest = m_text.substr(m_pos);
    m_pos = m_text.size();
    return rest;
}
