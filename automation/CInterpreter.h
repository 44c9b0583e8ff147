#pragma once
// The interpreter object "INTERPRETER_1": numbered requests (inputs 1 to 99) read parameters of
// other objects, numbered results compute expressions of the calculator and write them to other
// parameters. A worker polls the bound parameters and sends changed results; every call into
// another object runs on the user-interface thread. Other objects read a result by its name, as
// a parameter of this object. The configuration lives in "interpreter.pn" in the project's
// temporary folder.

#include "CCalculator.h"
#include "CInterpreterRequest.h"
#include "CInterpreterResult.h"
#include "CPlacedObject.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CInterpreterRelay;
template <class T>
class CKeywordTable;

class CInterpreter final : public CPlacedObject {
public:
    static constexpr const char* OBJECT_NAME = "INTERPRETER_1";
    static constexpr const char* FILE_NAME = "interpreter.pn";
    static constexpr uint16_t OBJECT_TYPE = 3;
    static constexpr int MAX_REQUESTS = 99;
    static constexpr int MAX_RESULTS = 9999;
    static constexpr size_t MAX_FIELD = 255;
    // Set in a request's index when it names a result rather than a keyword.
    static constexpr uint32_t RESULT_REFERENCE = 0x80000000u;
    static constexpr int DEFAULT_POLL_MS = 100;

    CInterpreter();
    // Stops the worker; call on the user-interface thread, never with the lock held.
    ~CInterpreter();
    CInterpreter(const CInterpreter&) = delete;
    CInterpreter& operator=(const CInterpreter&) = delete;

    long OnLoad(UINT mode, long line) override;
    long OnSave(UINT code, long file) override;
    long OnSaveToListCtrl(UINT code, long listView) override;
    long OnTimer(UINT code, long param) override;
    long OnMessage(UINT code, long request) override;
    long OnSystem(UINT code, long param) override;

    // Closes the configuration dialogs, stops the worker, leaves the tree and deletes the object
    // (created with new). From inside a call the worker waits for, the delete comes afterwards.
    void Delete() override;

    // Defines request n (1 to 99) and looks its object up below `root`; false for another n.
    bool SetRequest(int n, HOSTINFO* root, const std::string& keyword, const std::string& objectName);
    static void SplitCommaList(const std::string& text, CStringList& list);
    // A value as "%g" prints it (six significant digits), whatever the user's locale.
    static std::string ValueText(double value);
    // The lowest empty request slot of 1 to 99, 0 when all are taken.
    int FirstEmptySlot();
    // The worker: a running worker is left alone by a second start. The stop serves the calls the
    // worker waits for while it waits; never call it with the lock held.
    void StartThread();
    void StopThread();
    bool IsRunning() const { return m_running.load() != 0; }

    // For the configuration dialog, which holds the lock while it reads or changes these.
    std::recursive_mutex& GetLock() { return m_lock; }
    CCalculator& GetCalculator() { return m_calculator; }
    std::vector<std::unique_ptr<CInterpreterRequest>>& GetRequests() { return m_requests; }
    std::vector<CInterpreterResult>& GetResults() { return m_results; }
    CStringList& GetPendingFunctions() { return m_pendingFunctions; }
    CStringList& GetPendingConnections() { return m_pendingConnections; }
    // Empties slot n (in<n> keeps its value); a result without expression sends nothing.
    void DeleteRequest(int n);
    void ClearExpression(int n);
    // Every open configuration dialog, so that Delete closes all of them.
    void AddDialog(HWND dialog);
    void RemoveDialog(HWND dialog);

    // Pass period and millisecond tick; set before the worker starts.
    void SetPollInterval(std::chrono::milliseconds interval) { m_pollMs = interval.count(); }
    void SetTickSource(std::function<uint64_t()> tick);
    uint64_t GetPassCount() const { return m_passes.load(); }

    // The keyword table: row 0 resolves result names, every other row is a command.
    static const CKeywordTable<CInterpreter>& Keywords();

private:
    friend class CInterpreterRelay;

    // What the worker asks a bound object, carried to the user-interface thread.
    struct PollItem {
        int slot = 0;
        uint64_t generation = 0;
        std::string keyword;
        std::array<char, REQUEST_TEXT_SIZE> buffer{};
    };
    struct PollTarget {
        int slot;
        uint64_t generation;
        std::string keyword;
        std::string lastValue;
    };
    using Keyword = KEYWORDENTRY_T<CInterpreter>;
    static const Keyword s_keywords[];
    static const int s_keywordRows;

    static int FindKeyword(const char* keyword);
    // Keyword handlers.
    BOOL KeywordResolve(REQUESTITEM* request);
    BOOL KeywordConnection(REQUESTITEM* request);
    BOOL KeywordConnection1(REQUESTITEM* request);
    BOOL KeywordDestroy(REQUESTITEM* request);
    BOOL KeywordFunction(REQUESTITEM* request);
    BOOL KeywordRequest(REQUESTITEM* request);
    BOOL KeywordResult(REQUESTITEM* request);
    BOOL KeywordRun(REQUESTITEM* request);

    void DefineResult(int n, const std::string& name, const std::string& expression, const std::string& target);
    int FindResult(const char* name);
    CInterpreterRequest* Slot(int n);
    void AskKeywordIndex(int n, uint64_t generation, HWND window, const std::string& keyword);
    long ReadResult(REQUESTITEM& request);
    void LoadConfiguration();
    std::string ConfigurationText();
    void CloseDialogs();

    // Worker side.
    uint32_t NextThreadId();
    void WorkerMain();
    bool RunPass(uint64_t& lastBeat, uint64_t& lastClock);
    void PollInputs(const std::vector<PollTarget>& targets);
    std::vector<std::string> ChangedResultLines();
    void SleepBetweenPasses();
    // Run on the user-interface thread for the worker.
    LRESULT ServePoll(PollItem* item);
    LRESULT ServeLine(const char* line);

    CCalculator m_calculator;
    CStringList m_pendingFunctions;
    CStringList m_pendingConnections;
    std::vector<std::unique_ptr<CInterpreterRequest>> m_requests;
    std::vector<CInterpreterResult> m_results;
    std::atomic<uint32_t> m_running{0};
    std::thread m_worker;
    std::recursive_mutex m_lock;

    std::atomic<bool> m_workerDone{true};
    uint32_t m_threadSerial = 0;
    uint64_t m_generation = 0;
    std::atomic<uint64_t> m_passes{0};
    std::atomic<int64_t> m_pollMs{DEFAULT_POLL_MS};
    std::function<uint64_t()> m_tick;
    std::mutex m_sleepMutex;
    std::condition_variable m_wake;

    // User-interface thread only.
    int m_servingWorker = 0;  // calls of the worker being run right now
    bool m_stopping = false;  // a stop waits for the worker
    bool m_deleting = false;
    std::vector<HWND> m_dialogs;
    std::unique_ptr<CInterpreterRelay> m_relay;
};
