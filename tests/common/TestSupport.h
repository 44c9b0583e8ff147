#pragma once
// Shared fixtures: a fresh temporary program folder, a trace collector, and an event-loop pump.

#include "basalt.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// A temporary program folder with the usual sub-folders; the framework points at it while the
// object lives and the folder is removed afterwards.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    const std::string& path() const { return m_path; }
    std::string file(const std::string& relative) const { return m_path + "/" + relative; }
    void write(const std::string& relative, const std::string& content) const;
    std::string read(const std::string& relative) const;
    // Copies a built test module (tests/modules/<name>) into a sub-folder such as "Controls".
    void installTestModule(const std::string& name, const std::string& subfolder) const;

private:
    std::string m_path;
    std::string m_previous;
};

// Collects TRACE and EDITTRACE lines while it lives.
class TraceCollector {
public:
    TraceCollector();
    ~TraceCollector();
    std::vector<std::string> lines() const;
    bool contains(const std::string& text) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// A PNG file that claims a picture of width x height: signature, header, a scrap of data, end.
std::string PngClaiming(uint32_t width, uint32_t height);

// Processes Qt events until `done` or the time-out (ms); true when done.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);
