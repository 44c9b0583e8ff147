#pragma once
// The weather history of one day, fetched from the installation's history command: the command
// is called with the day ("YYYYMMDD") and the number of points wanted, every line it writes of
// the form "H:M:S value" is a sample, and the samples make the curve with its maximum, minimum and
// scale. The fetch runs as a CCommandJob whose result lands in state shared with this object; a
// new fetch or the destructor kills the older one and joins it. No widgets.

#include "CCommandJob.h"
#include "weather/WMR928SAMPLE.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CWeatherHistory {
public:
    // The scale never leaves this range, whatever the samples hold.
    static constexpr int SCALE_LIMIT = 100;

    struct Point {
        float x;  // second of the day
        float y;  // degrees Celsius
    };
    struct Scale {
        int top;
        int bottom;
    };
    // Told on the fetch's thread when a fetch has completed with status 0; the owner then calls
    // Rebuild on its own thread.
    using Completed = std::function<void()>;

    explicit CWeatherHistory(Completed completed = {});
    ~CWeatherHistory();
    CWeatherHistory(const CWeatherHistory&) = delete;
    CWeatherHistory& operator=(const CWeatherHistory&) = delete;

    // The day shown, as a moment of that day; starts as now.
    void SetDate(std::time_t date) { m_date = date; }
    std::time_t Date() const { return m_date; }
    std::tm CalendarDate() const;
    void MoveDays(int days) { m_date += std::time_t(days) * 86400; }

    // The command line for the day shown and `points` points; none when the setting is empty or
    // its program word is no plain path.
    std::optional<std::vector<std::string>> CommandLine(int points) const;
    // Starts fetching the day shown; an older fetch is killed and joined first. False when there
    // is no command line to run.
    bool Fetch(int points);
    bool IsFetching() const { return m_job && !m_job->IsFinished(); }

    // Takes the samples of the last completed fetch into the curve; before any, the curve is empty.
    void Rebuild();
    const std::vector<Point>& Points() const { return m_points; }
    bool HasCurve() const { return m_hasCurve; }
    float Minimum() const { return m_minimum; }
    float Maximum() const { return m_maximum; }
    int64_t MinimumTime() const { return m_minimumTime; }  // -1: none
    int64_t MaximumTime() const { return m_maximumTime; }
    // Top: the maximum + 1, bottom: the minimum (less 1 unless positive), each cut toward zero and
    // held within +-SCALE_LIMIT.
    Scale GetScale() const;

    // The samples of a command's output: lines "H:M:S value" with a finite value; others skipped.
    static std::vector<WMR928SAMPLE> ParseSamples(const std::string& output);

private:
    struct Shared {
        std::mutex mutex;
        unsigned generation = 0;  // of the newest fetch; older results are dropped
        bool completed = false;
        std::vector<WMR928SAMPLE> samples;
    };

    Completed m_completed;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    std::unique_ptr<CCommandJob> m_job;
    std::time_t m_date;
    std::vector<Point> m_points;
    bool m_hasCurve = false;
    float m_minimum = SCALE_LIMIT;
    float m_maximum = -SCALE_LIMIT;
    int64_t m_minimumTime = -1;
    int64_t m_maximumTime = -1;
};
