#pragma once
// The event log. Any thread hands an event to Log, which only queues it; a writer thread wakes
// every write interval and writes what is queued in one transaction into the SQLite table
// log_messages. The queue and its lock are one per process; the logger object holds the
// database file, the level filter and the writer.

#include "EventDatabase.h"
#include "EventPurgeSchedule.h"
#include "SystemJournal.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CEventLogger {
public:
    // The rows beyond either bound are purged by the writer (0 = no bound): those dated before the
    // period, and the first written beyond the size.
    static constexpr int DEFAULT_PERIOD = 7;              // days
    static constexpr int DEFAULT_FILE_SIZE = 10000000;    // bytes: database with journal or log
    static constexpr std::chrono::milliseconds DEFAULT_WRITE_INTERVAL{5000};
    static constexpr uint32_t ALL_LEVELS = 0xFFFFFFFFu;
    // While logging cannot run, events wait in the queue; beyond this many, the batch being
    // written counted with them, the oldest that wait go.
    static constexpr size_t QUEUE_LIMIT = 100000;
    // Longer texts handed to Log are cut.
    static constexpr size_t TEXT_LIMIT = 4095;

    explicit CEventLogger(std::chrono::milliseconds writeInterval = DEFAULT_WRITE_INTERVAL);
    ~CEventLogger();
    CEventLogger(const CEventLogger&) = delete;
    CEventLogger& operator=(const CEventLogger&) = delete;

    // Queues one event (nothing for a timestamp of 0) and returns the timestamp of the record
    // the writer handled last. Any thread; never touches the database. Its type is LOGFUNCTION,
    // so the root object can publish it.
    static int Log(long timestamp, int msgid, const char* device, const char* detail, int level,
                   const char* facility, int userdata1, int userdata2, const char* userdata3);

    // The events waiting or being written now, and those a full queue pushed out since the start.
    struct QueueFigures {
        size_t queued = 0;
        size_t dropped = 0;
    };
    static QueueFigures GetQueueFigures();

    // Opens the database and starts the writer; 0 on success (or when the panel mode keeps
    // logging off), 1 on failure.
    int Start(bool fallback);
    // Writes what is queued, ends the writer and closes the database; nothing when not running.
    void Stop();
    // Restarts logging with the file (relative to the program folder); empty = the default file.
    // A file that can not be opened (its folder missing: a share not mounted yet), or a name that
    // is not below the program folder (never opened), is stood in for by the default file, and
    // stays the configured one.
    void SetFile(const char* name);
    // The configured file, as the settings keep it: a name not below the program folder as it
    // was given.
    std::string GetRelativeFileName() const;
    // The line that says which configured file is not used and where the events go instead; empty
    // while the configured file is in use.
    std::string GetFallbackNotice() const;
    // Whether `name` names a file below the program folder: a leading ".\" or "\" names the
    // program folder itself; a drive, the file-system root or a way up is outside.
    static bool IsBelowProgramFolder(const std::string& name);
    sqlite3* GetDatabase() const { return m_database.Handle(); }
    // The bytes of the database in use with its journal or write-ahead log; 0 while logging does
    // not run.
    uint64_t GetFilesSize() const;

    std::string GetFilterText() const;
    void SetFilterText(const char* text);
    uint32_t GetFilter() const { return m_filter; }

    int GetFileSize() const { return m_fileSize; }
    void SetFileSize(int bytes) { m_fileSize = bytes; }
    int GetPeriod() const { return m_period; }
    void SetPeriod(int days) { m_period = days; }

    // Whether each written event also goes to the journal (off by default).
    bool GetJournal() const { return m_journalOn; }
    void SetJournal(bool on) { m_journalOn = on; }
    // Replaces the system journal (tests); before logging starts.
    void SetJournalSink(std::unique_ptr<EventJournal> journal) { m_journal = std::move(journal); }

    // The panel mode: logging never starts and events stay queued.
    void SetEmbedded(bool embedded) { m_embedded = embedded; }
    void SetWriteInterval(std::chrono::milliseconds interval);
    // How long a write waits for a lock another connection holds before it fails and is tried
    // again at the next write.
    void SetBusyTimeout(std::chrono::milliseconds timeout) { m_busyTimeoutMs = int(timeout.count()); }
    bool IsRunning() const { return m_running; }

private:
    void StartThread();
    void StopThread();
    void WriterThread();
    // Takes the queue and the file name under the lock and writes outside it; a batch that
    // fails goes back to the queue in front of newer records.
    void WriteQueued();
    // Purges the file at the start, daily and when it has grown past the size, writing new events
    // between the purge's transactions whenever a write interval has passed; true when it purged.
    bool PurgeIfDue();
    bool WriteDuringPurge();
    // Hands the events the table took (their positions in the batch) to the journal when it is on.
    void SendToJournal(const std::deque<EventRecord>& batch, const std::vector<size_t>& kept) const;
    // Finishes a start that a temporary failure held up; true when the table is ready.
    bool FinishStart(const EventDatabase& database);
    int FailStart();
    // Once per start, at the writer's first purge: a size bound that no event fits under.
    void TraceBoundBelowEmptyLog(const EventDatabase& database) const;
    std::string FileName() const;
    void SetFileName(std::string name);

    EventDatabase m_database;  // open exactly while logging runs
    std::thread m_writer;
    std::atomic<bool> m_running{false};
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_wakeSet = false;
    std::chrono::milliseconds m_writeInterval;
    std::atomic<int> m_busyTimeoutMs{EventDatabase::DEFAULT_BUSY_TIMEOUT};
    // The table check failed for a passing reason at the start: the writer repeats it. Set
    // before the writer starts, then only the writer uses it.
    bool m_startPending = false;
    // The writer's alone.
    EventPurgeSchedule m_purgeSchedule;
    bool m_boundChecked = false;
    std::chrono::steady_clock::time_point m_lastWrite;

    std::string m_fileName;  // full path; empty = the default file; guarded by the queue lock
    // The configured file (full path) that could not be opened while the default file stands in
    // for it; else empty. The user-interface thread's alone.
    std::string m_unopened;
    // The configured name, as given, that is not below the program folder while the default file
    // stands in for it; else empty. The user-interface thread's alone.
    std::string m_outside;
    std::atomic<uint32_t> m_filter{ALL_LEVELS};
    std::atomic<int> m_period{DEFAULT_PERIOD};
    std::atomic<int> m_fileSize{DEFAULT_FILE_SIZE};
    bool m_embedded = false;
    std::atomic<bool> m_journalOn{false};
    std::unique_ptr<EventJournal> m_journal = std::make_unique<SystemJournal>();
};
