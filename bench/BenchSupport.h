#pragma once
// Small helpers shared by the benchmark programs.

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

// A figure of /proc/self/status in KiB ("VmHWM:" is the peak resident set), 0 when absent.
inline long ProcStatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + strlen(field));
    return 0;
}

inline long PeakKiB()
{
    return ProcStatusKiB("VmHWM:");
}
