#include "WeekNumber.h"

int WeekNumber(const std::tm& date)
{
    const int monday = (date.tm_wday + 6) % 7;  // the weekday counted from Monday = 0
    int newYear = monday - date.tm_yday % 7;    // the weekday of 1 January
    if (newYear < 0)
        newYear += 7;
    return (newYear + date.tm_yday) / 7 + 1;
}
