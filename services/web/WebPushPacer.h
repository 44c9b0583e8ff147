#pragma once
// The pace of one subscription's pushes, item by item: the first change of an item after a quiet
// interval goes out at once; later changes within the interval are held, the newest replacing the
// one before, and go out as one push at the interval's end. So an item is pushed at most once an
// interval and its last value always arrives. Memory is one held value per item. Door thread.

#include "ConsoleClock.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class WebPushPacer {
public:
    using TimePoint = ConsoleClock::TimePoint;
    using Push = std::pair<std::string, std::string>;  // item, value

    explicit WebPushPacer(std::chrono::milliseconds interval) : m_interval(interval) {}

    // A value of the item seen at `now`: true when it goes out now (the caller pushes it), false
    // when it is held for the interval's end.
    bool Seen(const std::string& item, std::string value, TimePoint now);
    // The held values whose interval ended by `now`, taken as pushed now.
    std::vector<Push> Due(TimePoint now);
    // Holds the pushes back again, newest first kept: the client reads too slowly. They go out
    // at the next interval's end unless newer values replace them.
    void HoldBack(std::vector<Push> pushes, TimePoint now);
    // When the next held value is due; none while nothing is held.
    std::optional<TimePoint> NextDue() const;
    void Forget(const std::string& item) { m_items.erase(item); }
    std::chrono::milliseconds Interval() const { return m_interval; }

private:
    struct Item {
        std::optional<TimePoint> pushed;  // the last push
        std::optional<std::string> held;
    };

    std::chrono::milliseconds m_interval;
    std::map<std::string, Item> m_items;
};
