#pragma once
// The panel's idle logout: after `IdleLogoutMinutes` without input in the station's windows the
// logged-in user is logged out. This counts the time only; the clock (milliseconds of a monotonic
// clock) is the caller's, so tests drive it, and the caller says what input is.

#include "ProfileSetting.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CIdleLogout {
public:
    static constexpr ProfileSetting IDLE_LOGOUT_MINUTES{
        "IdleLogoutMinutes", ProfileType::Number, "0",
        "minutes without keyboard, mouse or touch input in the station's windows after which the logged-in user is "
        "logged out; 0: never"};

    using Clock = std::function<int64_t()>;

    CIdleLogout(int minutes, Clock clock);

    // Input arrived: the minutes start again.
    void NoteInput();
    // True once when the minutes have passed without input (never with 0); the count then starts again.
    bool Due();

    // A profile value as minutes: decimal digits only; nothing for any other text.
    static std::optional<int> ParseMinutes(const std::string& text);
    // The profile's value; one that does not read is traced and 0 kept.
    static int ReadMinutes();

private:
    int64_t m_periodMs;
    Clock m_clock;
    int64_t m_lastInput;
};
