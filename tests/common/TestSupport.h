#pragma once
// Shared fixtures: a fresh temporary program folder, a trace collector, and an event-loop pump.

#include "CFileDialog.h"
#include "CMessageBox.h"
#include "basalt.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <deque>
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

// A test module installed into a sub-folder of `folder` and loaded (alone there) while it lives;
// every module is unloaded when it goes. Its own exports are found by name.
class LoadedTestModule {
public:
    LoadedTestModule(const TempProgramFolder& folder, const std::string& name, const std::string& subfolder);
    ~LoadedTestModule();
    LoadedTestModule(const LoadedTestModule&) = delete;
    LoadedTestModule& operator=(const LoadedTestModule&) = delete;

    bool IsLoaded() const { return m_handle != nullptr; }
    // Null when the module does not export `name`.
    template <class F>
    F Symbol(const char* name) const
    {
        return reinterpret_cast<F>(RawSymbol(name));
    }

private:
    void* RawSymbol(const char* name) const;
    void* m_handle = nullptr;
};

// A function exported by the loaded module `module`, found in the module itself: a test that
// calls it runs the module's own copy of the code, with the module's statics. Null when the module
// is not loaded or does not export `name`.
void* LoadedModuleSymbol(const char* module, const char* name);
template <class F>
F LoadedModuleEntry(const char* module, const char* name)
{
    return reinterpret_cast<F>(LoadedModuleSymbol(module, name));
}

// The framework's tick count, moved by hand while it lives (also across the 32-bit wrap);
// workers may read it while the test moves it.
class ManualTickSource {
public:
    explicit ManualTickSource(uint32_t start = 0);
    ~ManualTickSource();
    ManualTickSource(const ManualTickSource&) = delete;
    ManualTickSource& operator=(const ManualTickSource&) = delete;

    uint32_t now() const { return m_now.load(); }
    void set(uint32_t ticks) { m_now.store(ticks); }
    void advance(uint32_t ms) { m_now.fetch_add(ms); }

private:
    std::atomic<uint32_t> m_now;
    TICKSOURCE m_previous;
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

// Every file dialog is recorded and answered from a script (default: cancelled).
class FileDialogScript {
public:
    FileDialogScript()
    {
        m_previous = a_SetFileDialogHandler([this](const FILEDIALOGREQUEST& request) {
            requests.push_back(request);
            if (answers.empty())
                return std::string();
            std::string answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    ~FileDialogScript() { a_SetFileDialogHandler(std::move(m_previous)); }
    FileDialogScript(const FileDialogScript&) = delete;
    FileDialogScript& operator=(const FileDialogScript&) = delete;

    std::vector<FILEDIALOGREQUEST> requests;
    std::deque<std::string> answers;

private:
    FILEDIALOGHANDLER m_previous;
};

// Every message box is recorded and answered from a script (default: the first button).
class MessageBoxScript {
public:
    MessageBoxScript()
    {
        m_previous = a_SetMessageBoxHandler([this](const std::string& text, const std::string& caption, UINT) {
            texts.push_back(text);
            captions.push_back(caption);
            if (answers.empty())
                return IDOK;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    ~MessageBoxScript() { a_SetMessageBoxHandler(std::move(m_previous)); }
    bool Shown(const std::string& part) const
    {
        for (const std::string& text : texts)
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> texts;
    std::vector<std::string> captions;
    std::deque<int> answers;

private:
    MESSAGEBOXHANDLER m_previous;
};

// The whole content of a file, empty when it can not be read.
std::string ReadFile(const std::string& path);

// The temporary files that writes of `target` left beside it ("<name>.XXXXXX.tmp", "<name>.tmp"),
// sorted; empty when there are none.
std::vector<std::string> TemporaryFilesBeside(const std::string& target);

// A PNG file that claims a picture of width x height: signature, header, a scrap of data, end.
std::string PngClaiming(uint32_t width, uint32_t height);

// The waits below take a time-out only to look for a while at something that must NOT happen.
// Waiting for what must happen has no time limit: on a busy machine anything may take long,
// and a wait that never ends is caught by the test runner's own time-out.
constexpr int UNTIL_DONE = -1;

// Processes Qt events until `done` (or the time-out in ms, when one is given); true when done.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = UNTIL_DONE);

// Waits, without serving sends or processing events, until `done`; false on the time-out (ms),
// when one is given.
bool waitWithoutServing(const std::function<bool()>& done, int timeoutMs = UNTIL_DONE);

// Waits, without serving them or processing events, until a worker's SendMessage to this
// (the user-interface) thread is queued; false on the time-out (ms), when one is given.
bool waitForQueuedSend(int timeoutMs = UNTIL_DONE);

// The process id a test's script wrote as a line into `file` of the folder, once it is there;
// the file is emptied for the next one. 0 when none came within the time-out (ms), when one is given.
int takeWrittenPid(const TempProgramFolder& folder, const std::string& file, int timeoutMs = UNTIL_DONE);
// Noon of a local date, its weekday and day of the year filled in.
std::tm localNoon(int year, int month, int day);
