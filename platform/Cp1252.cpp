// 0x80..0x9F differ from Latin-1; unassigned bytes map to U+FFFD.

#include "Cp1252.h"

#include <QString>

#include <array>

namespace {

constexpr std::array<char16_t, 32> CP1252_HIGH = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// The byte a character outside Latin-1's printable ranges maps to: its place in the high table, or
// '?' when the code page has no such character.
char HighByte(char16_t u)
{
    for (size_t i = 0; i < CP1252_HIGH.size(); ++i)
        if (CP1252_HIGH[i] == u && u != 0xFFFD)
            return char(0x80 + i);
    return '?';
}

}  // namespace

// Both directions write into storage sized once: a text of megabytes (a pasted line) costs one
// pass, not a growing append per character.
QString a_AnsiToQString(std::string_view text)
{
    QString result(qsizetype(text.size()), Qt::Uninitialized);
    QChar* out = result.data();
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        *out++ = c >= 0x80 && c < 0xA0 ? QChar(CP1252_HIGH[c - 0x80]) : QChar(c);
    }
    return result;
}

std::string a_QStringToAnsi(const QString& text)
{
    return a_QStringToAnsi(QStringView(text));
}

std::string a_QStringToAnsi(QStringView text)
{
    std::string result(size_t(text.size()), '\0');
    const char16_t* in = reinterpret_cast<const char16_t*>(text.utf16());
    char* out = result.data();
    for (size_t i = 0; i < result.size(); ++i) {
        const char16_t u = in[i];
        out[i] = u < 0x80 || (u >= 0xA0 && u < 0x100) ? char(u) : HighByte(u);
    }
    return result;
}
