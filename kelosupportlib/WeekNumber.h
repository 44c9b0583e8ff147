#pragma once
// The week number of the pop-ups' week rows.

#include <ctime>

// The week number of a local date: week 1 runs from 1 January to the first Sunday, every later
// week begins on a Monday.
int WeekNumber(const std::tm& date);
