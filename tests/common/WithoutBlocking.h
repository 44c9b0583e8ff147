#pragma once
// For a call that, broken, would block for ever (an open of a pipe without a writer): it runs in a
// child process that an alarm ends, so that the test fails instead of hanging. The alarm measures
// nothing; it only ends a child that would never return. Checks inside the child do not reach the
// test: the expression carries the whole check.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

constexpr unsigned BLOCKED_CHILD_ALARM_SECONDS = 60;

#define EXPECT_TRUE_WITHOUT_BLOCKING(expression)                                  \
    EXPECT_EXIT(                                                                  \
        {                                                                         \
            alarm(BLOCKED_CHILD_ALARM_SECONDS);                                   \
            std::_Exit((expression) ? 0 : 1);                                     \
        },                                                                        \
        ::testing::ExitedWithCode(0), "")
