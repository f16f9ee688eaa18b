/*
 * Produces the civil time from the first source that applies: the test override in FixedClock,
 * SOURCE_DATE_EPOCH read as UTC, or the local clock. CivilToDateTime then turns that time into a
 * day count with the time of day as its fraction.
 */
#include "platform/Clock.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

std::optional<TCivilTime> FixedClock;

TCivilTime FromTm(const std::tm& tm)
{
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::optional<std::time_t> SourceDateEpoch()
{
    const char* text = std::getenv("SOURCE_DATE_EPOCH");
    // Rejects an unset or empty variable, trailing non-digits, an out-of-range value (errno set)
    // and negative seconds; in each case the real clock is used.
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 0) return std::nullopt;
    return static_cast<std::time_t>(value);
}

} // namespace

void SetFixedClock(std::optional<TCivilTime> time) { FixedClock = time; }

TCivilTime CurrentLocalTime()
{
    if (FixedClock) return *FixedClock;
    std::tm tm{};
    if (const auto epoch = SourceDateEpoch()) {
        gmtime_r(&*epoch, &tm);
    } else {
        const std::time_t now = std::time(nullptr);
        localtime_r(&now, &tm);
    }
    return FromTm(tm);
}

TDateTime CivilToDateTime(const TCivilTime& t)
{
    using namespace std::chrono;
    const sys_days day = year_month_day{year{t.Year}, month{static_cast<unsigned>(t.Month)},
                                        std::chrono::day{static_cast<unsigned>(t.Day)}};
    // Example: 31 December 1899 at 12:00:00 gives 1 day plus 43200/86400 = 1.5.
    const sys_days epoch = year_month_day{year{1899}, December, std::chrono::day{30}};
    const double days = static_cast<double>((day - epoch).count());
    return days + (t.Hour * 3600.0 + t.Minute * 60.0 + t.Second) / 86400.0;
}

TDateTime Now() { return CivilToDateTime(CurrentLocalTime()); }
