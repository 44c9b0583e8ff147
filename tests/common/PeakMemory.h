#pragma once
// The peak of the test program's resident memory (VmHWM), and its reset to what is resident now:
// what a step costs at its peak is the growth of the one over the other.

#include <fstream>
#include <string>

inline long PeakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

inline void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
