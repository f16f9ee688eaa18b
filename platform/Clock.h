#pragma once
// The current local date and time. When SOURCE_DATE_EPOCH is set, the clock
// reads that moment (in UTC) instead, so that two runs write identical files.

#include <chrono>
#include <ctime>
#include <optional>

struct TCivilTime {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};

// Date-time as a double counting days since 30 December 1899.
using TDateTime = double;

TCivilTime CurrentLocalTime();
TDateTime Now();
TDateTime CivilToDateTime(const TCivilTime& time);

// Tests fix the clock here; std::nullopt returns to the real clock.
void SetFixedClock(std::optional<TCivilTime> time);
