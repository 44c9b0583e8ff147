/*
 * Turns the text form into a TimeRule. A TextScanner reads the fields in order and stops at the
 * first one that fails. Every field, whether read or not, then goes through its own converter, so
 * a line cut short still gives a rule with defaults. Written moments become times through the
 * LocalTimeMemo, with UTC used when that conversion gives nothing.
 */
#include "TimeRuleText.h"

#include "CalendarTime.h"
#include "TextScanner.h"
#include "basalt.h"

#include <string>

namespace {

// A letter counts only at its own position: T and S appear twice.
constexpr char WEEKDAY_LETTERS[] = "SMTWTFS";

int64_t UnitSeconds(char unit)
{
    switch (unit) {
    case 'w':
        return SECONDS_PER_WEEK;
    case 'd':
        return SECONDS_PER_DAY;
    case 'h':
        return SECONDS_PER_HOUR;
    case 'm':
        return SECONDS_PER_MINUTE;
    case 's':
        return 1;
    default:
        return 0;
    }
}

// The decimal number at the beginning of a piece; 0 when there is none. Saturates.
uint64_t LeadingNumber(std::string_view piece)
{
    uint64_t value = 0;
    for (char c : piece) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + uint64_t(c - '0');
        if (value > UINT32_MAX)
            return UINT32_MAX;
    }
    return value;
}

// Date and time fields as written, read on as far as they go.
struct WrittenMoment {
    int hour = 0, minute = 0, second = 0;
    int day = 1, month = 1, year = 2000;
};

bool ReadMoment(TextScanner& scanner, WrittenMoment& moment)
{
    // Int skips the blank between the time and the date. A partial read keeps the fields it has
    // already read.
    return scanner.Int(moment.hour) && scanner.Literal(':') && scanner.Int(moment.minute) && scanner.Literal(':') &&
           scanner.Int(moment.second) && scanner.Int(moment.day) && scanner.Literal('.') &&
           scanner.Int(moment.month) && scanner.Literal('.') && scanner.Int(moment.year);
}

int64_t MomentToTime(const WrittenMoment& moment, LocalTimeMemo& memo)
{
    CivilTime fields;
    fields.year = ExpandTwoDigitYear(moment.year);
    // The written month is 1-based, while CivilTime months are 0-based.
    fields.month = moment.month - 1;
    fields.day = moment.day;
    fields.hour = moment.hour;
    fields.minute = moment.minute;
    fields.second = moment.second;
    // Daylight saving as the zone's rules give for that date.
    if (auto time = memo.ToTime(fields))
        return *time;
    TRACE("time rule: date %d.%d.%d can not be converted, taken as UTC\n", moment.day, moment.month, moment.year);
    return UtcFieldsToTime(fields);
}

}  // namespace

uint32_t ParseDuration(std::string_view text)
{
    // Only the part before the first line break counts.
    const size_t end = text.find_first_of("\r\n");
    if (end != std::string_view::npos)
        text = text.substr(0, end);
    uint64_t total = 0;
    size_t pieceStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const int64_t unit = UnitSeconds(text[i]);
        // Other characters are passed over, but a piece that does not begin with a digit counts 0,
        // so "x5m" adds nothing.
        if (unit == 0)
            continue;
        // For "1h30m15": 3600 + 1800, and then the trailing 15, gives 5415.
        total += LeadingNumber(text.substr(pieceStart, i - pieceStart)) * uint64_t(unit);
        pieceStart = i + 1;
        if (total > UINT32_MAX)
            return UINT32_MAX;
    }
    // The number after the last unit counts as seconds.
    total += LeadingNumber(text.substr(pieceStart));
    return total > UINT32_MAX ? UINT32_MAX : uint32_t(total);
}

uint8_t ParseWeekdayMask(std::string_view text)
{
    uint8_t mask = 0;
    for (size_t i = 0; i < 7 && i < text.size(); ++i)
        if (text[i] == WEEKDAY_LETTERS[i])
            mask |= uint8_t(WEEKDAY_SUNDAY >> i);
    return mask;
}

TimeRule ParseTimeRuleText(std::string_view text)
{
    LocalTimeMemo memo;
    return ParseTimeRuleText(text, memo);
}

TimeRule ParseTimeRuleText(std::string_view text, LocalTimeMemo& memo)
{
    TextScanner scanner(text);
    std::string keyword, duration, weekdays;
    WrittenMoment start, end;
    int n = 0;
    // Each field is read only when all before it were.
    const bool complete = scanner.Word(keyword) && ReadMoment(scanner, start) && ReadMoment(scanner, end) &&
                          scanner.Word(duration) && scanner.Int(n) && scanner.Word(weekdays);
    (void)complete;

    TimeRule rule;
    rule.kind = keyword.empty() ? uint8_t(RULE_ONETIME) : FindTimeRuleKind(keyword.c_str());
    rule.start = MomentToTime(start, memo);
    rule.end = MomentToTime(end, memo);
    rule.duration = ParseDuration(duration);
    // Only the low 8 bits are kept, so 256 becomes 0.
    rule.n = uint8_t(n);
    rule.weekdays = ParseWeekdayMask(weekdays);
    return rule;
}
