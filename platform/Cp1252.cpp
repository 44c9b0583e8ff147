// 0x80..0x9F differ from Latin-1; unassigned bytes map to U+FFFD.

#include "Cp1252.h"

#include <QString>

#include <array>

namespace {

constexpr std::array<char16_t, 32> CP1252_HIGH = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

}  // namespace

QString a_AnsiToQString(std::string_view text)
{
    QString result;
    result.reserve(qsizetype(text.size()));
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        result.append(c >= 0x80 && c < 0xA0 ? QChar(CP1252_HIGH[c - 0x80]) : QChar(c));
    }
    return result;
}

std::string a_QStringToAnsi(const QString& text)
{
    std::string result;
    result.reserve(size_t(text.size()));
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
            result.push_back(char(u));
            continue;
        }
        char mapped = '?';
        for (size_t i = 0; i < CP1252_HIGH.size(); ++i)
            if (CP1252_HIGH[i] == u && u != 0xFFFD)
                mapped = char(0x80 + i);
        result.push_back(mapped);
    }
    return result;
}
