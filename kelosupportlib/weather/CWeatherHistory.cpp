/*
 * Runs the configured history command for one date on a background CCommandJob and parses its
 * "h:m:s value" lines. The parsed samples are handed over through shared state under a mutex, and
 * a generation counter drops the results of fetches that a later one has replaced. Rebuild runs on
 * the owner's thread after the completion callback: it copies the samples and works out the points
 * and the extremes with their times. GetScale turns the extremes into a clamped integer range.
 */
#include "weather/CWeatherHistory.h"

#include "CSettingsProfile.h"
#include "KeloSupportSettings.h"
#include "SplitCommandLine.h"
#include "basalt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

int Clamped(float value)
{
    // Clamping before the conversion keeps a large float from going beyond the int's range.
    const float limit = float(CWeatherHistory::SCALE_LIMIT);
    return int(std::clamp(value, -limit, limit));
}

}  // namespace

CWeatherHistory::CWeatherHistory(Completed completed) : m_completed(std::move(completed))
{
    std::tm now = a_GetLocalTime();
    m_date = std::mktime(&now);
}

// The job's destructor kills a fetch still running and joins it.
CWeatherHistory::~CWeatherHistory() = default;

std::tm CWeatherHistory::CalendarDate() const
{
    std::tm calendar{};
    // The date is kept as a time_t and turned back into local calendar fields whenever a command
    // line is built.
    localtime_r(&m_date, &calendar);
    return calendar;
}

std::optional<std::vector<std::string>> CWeatherHistory::CommandLine(int points) const
{
    const std::string command = CSettingsProfile::Read(KeloSupportSettings::WEATHER_HISTORY_COMMAND);
    if (command.empty())
        return std::nullopt;
    const std::tm day = CalendarDate();
    char arguments[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets. The text is the year, a
    // two-digit month and a two-digit day, then a space and the point count.
    std::snprintf(arguments, sizeof arguments, "%d%02d%02d %d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday,
                  points);
    return SplitCommandLine(command + arguments);
}

bool CWeatherHistory::Fetch(int points)
{
    // Resetting first ends and joins any fetch still running before a new generation is drawn.
    m_job.reset();
    std::optional<std::vector<std::string>> argv = CommandLine(points);
    if (!argv) {
        TRACE("%s: no history command to run\n", KeloSupportSettings::WEATHER_HISTORY_COMMAND.key);
        // No job is left running, and the curve shown stays as it is.
        return false;
    }
    unsigned generation = 0;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        // Each fetch gets a new number under the lock. A callback from an older fetch that
        // finishes late finds a different generation and discards its samples.
        generation = ++m_shared->generation;
    }
    m_job = std::make_unique<CCommandJob>(
        std::move(*argv), [shared = m_shared, generation, completed = m_completed](CommandResult&& result) {
            // A failed command changes nothing and calls no callback, so the previous samples
            // stay.
            if (!result.Succeeded())
                return;
            // Parsing happens before the lock is taken, so the owner's Rebuild never waits for it.
            std::vector<WMR928SAMPLE> samples = ParseSamples(result.output);
            {
                std::lock_guard<std::mutex> lock(shared->mutex);
                if (generation != shared->generation)
                    return;
                shared->samples = std::move(samples);
                shared->completed = true;
            }
            // The callback runs on the job's thread, after the lock has been released.
            if (completed)
                completed();
        });
    return true;
}

std::vector<WMR928SAMPLE> CWeatherHistory::ParseSamples(const std::string& output)
{
    std::vector<WMR928SAMPLE> samples;
    size_t start = 0;
    // The <= lets a last line with no newline be parsed. Output that ends in '\n' gives one final
    // empty line, which is skipped.
    while (start <= output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(start, end - start);
        start = end + 1;
        WMR928SAMPLE sample;
        if (line.empty())
            continue;
        const int read = std::sscanf(line.c_str(), "%d:%d:%d %f", &sample.hour, &sample.minute, &sample.second,
                                     &sample.value);
        // All four fields must be read and the value must be finite; "12:30:00 abc" reads 3 fields
        // and is dropped.
        if (read == 4 && std::isfinite(sample.value))
            samples.push_back(sample);
    }
    return samples;
}

void CWeatherHistory::Rebuild()
{
    std::vector<WMR928SAMPLE> samples;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        // Before any fetch has completed, nothing changes, including m_hasCurve.
        if (!m_shared->completed)
            return;
        samples = m_shared->samples;
    }
    m_hasCurve = true;
    m_points.clear();
    // Starting the minimum at +SCALE_LIMIT and the maximum at -SCALE_LIMIT lets the first sample
    // set both. With no samples they keep these values and the times stay -1.
    m_minimum = SCALE_LIMIT;
    m_maximum = -SCALE_LIMIT;
    m_minimumTime = m_maximumTime = -1;
    for (const WMR928SAMPLE& sample : samples) {
        m_points.push_back({float(sample.SecondOfDay()), sample.value});
        // The strict comparisons keep the earliest time of a repeated extreme.
        if (sample.value > m_maximum) {
            m_maximum = sample.value;
            m_maximumTime = sample.SecondOfDay();
        }
        if (sample.value < m_minimum) {
            m_minimum = sample.value;
            m_minimumTime = sample.SecondOfDay();
        }
    }
}

CWeatherHistory::Scale CWeatherHistory::GetScale() const
{
    // For example, with a minimum of 3.4 and a maximum of 21.7 the scale is 22 and 3. A minimum of
    // -2.3 becomes trunc(-3.3) = -3, and a minimum of 0 gives -1.
    const float bottom = m_minimum > 0 ? m_minimum : m_minimum - 1;
    return {Clamped(std::trunc(m_maximum + 1)), Clamped(std::trunc(bottom))};
}
