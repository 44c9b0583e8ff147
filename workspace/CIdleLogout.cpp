/*
 * Counts idle time against a period in milliseconds read from the caller's clock. NoteInput
 * restarts the count, and Due reports true once for each full period without input. ParseMinutes
 * and ReadMinutes turn the profile's text into the minutes the constructor takes.
 */
#include "CIdleLogout.h"

#include "CSettingsProfile.h"
#include "basalt.h"

#include <QString>

#include <algorithm>

namespace {

// A day's minutes many times over; a longer period is a typing error, not a wish.
constexpr int MAX_MINUTES = 1000000;

}  // namespace

CIdleLogout::CIdleLogout(int minutes, Clock clock)
    : m_periodMs(int64_t(minutes) * 60 * 1000), m_clock(std::move(clock)), m_lastInput(m_clock())
{
}

void CIdleLogout::NoteInput()
{
    m_lastInput = m_clock();
}

bool CIdleLogout::Due()
{
    const int64_t now = m_clock();
    // A period of 0 or less is never due. With 5 minutes (300000 ms) and the last input at 1000,
    // Due is true from 301000; it then sets the last input to now, so the next one comes 300000 ms
    // later.
    if (m_periodMs <= 0 || now - m_lastInput < m_periodMs)
        return false;
    m_lastInput = now;
    return true;
}

std::optional<int> CIdleLogout::ParseMinutes(const std::string& text)
{
    const QString trimmed = QString::fromStdString(text).trimmed();
    // The digit check rejects signs and inner spaces such as "-5", "+5" or "1 0". toInt then fails
    // on digit strings beyond int's range.
    if (trimmed.isEmpty() || !std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    bool ok = false;
    const int minutes = trimmed.toInt(&ok);
    if (!ok || minutes > MAX_MINUTES)
        return std::nullopt;
    return minutes;
}

int CIdleLogout::ReadMinutes()
{
    const ProfileSetting& setting = IDLE_LOGOUT_MINUTES;
    // A missing key gives the fallback without a trace; only a present value that does not parse
    // is traced.
    if (!CSettingsProfile::Contains(CSettingsProfile::SECTION, setting.key))
        return setting.FallbackNumber();
    const std::string text = CSettingsProfile::Read(setting);
    if (const std::optional<int> minutes = ParseMinutes(text))
        return *minutes;
    TRACE("%s: '%s' is not a number of minutes; %s kept\n", setting.key, text.c_str(), setting.fallback);
    return setting.FallbackNumber();
}
