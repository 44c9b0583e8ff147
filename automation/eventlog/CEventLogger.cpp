#include "CEventLogger.h"

#include "AutomationClock.h"
#include "ProgressSignal.h"
#include "basalt.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <filesystem>
#include <type_traits>
#include <utility>
#include <vector>

static_assert(std::is_same_v<decltype(&CEventLogger::Log), LOGFUNCTION>,
              "the root object publishes Log through its LOGFUNCTION field");

namespace {

// One queue per process: every logger and every caller of Log share it.
struct EventQueue {
    std::mutex lock;
    std::deque<EventRecord> records;
    uint32_t lastTimestamp = 0;  // of the record the writer handled last
    size_t dropped = 0;          // records pushed out of a full queue since the last batch
    size_t taken = 0;            // records of the batch the writer is writing; they count in the limit
    size_t droppedTotal = 0;     // records pushed out of a full queue since the start
};

EventQueue& Queue()
{
    static EventQueue queue;
    return queue;
}

std::string Bounded(const char* text)
{
    if (!text)
        return {};
    return std::string(text, strnlen(text, CEventLogger::TEXT_LIMIT));
}

// Keeps the newest waiting records while they and the batch being written are more than the
// limit (the batch is the writer's until its write ends); true on the first drop since the last
// batch.
bool TrimQueue(EventQueue& queue)
{
    bool first = false;
    while (!queue.records.empty() && queue.records.size() + queue.taken > CEventLogger::QUEUE_LIMIT) {
        queue.records.pop_front();
        ++queue.droppedTotal;
        if (queue.dropped++ == 0)
            first = true;
    }
    return first;
}

void TraceFirstDrop()
{
    TRACE("EventLogger: queue full, the oldest events are dropped\n");
}

// Puts a batch that could not be written back in front of the newer records; it was counted in
// the limit all along, so nothing has to go.
void Requeue(EventQueue& queue, std::deque<EventRecord>& batch)
{
    std::lock_guard<std::mutex> lock(queue.lock);
    queue.records.insert(queue.records.begin(), std::make_move_iterator(batch.begin()),
                         std::make_move_iterator(batch.end()));
    queue.taken = 0;
}

// The batch is written: its memory goes before its records leave the count.
void Written(EventQueue& queue, std::deque<EventRecord>& batch)
{
    const bool any = !batch.empty();
    const uint32_t last = any ? batch.back().timestamp : 0;
    std::deque<EventRecord>().swap(batch);
    std::lock_guard<std::mutex> lock(queue.lock);
    queue.taken = 0;
    if (any)
        queue.lastTimestamp = last;
}

}  // namespace

CEventLogger::QueueFigures CEventLogger::GetQueueFigures()
{
    EventQueue& queue = Queue();
    const std::lock_guard<std::mutex> lock(queue.lock);
    return {queue.records.size() + queue.taken, queue.droppedTotal};
}

CEventLogger::CEventLogger(std::chrono::milliseconds writeInterval) : m_writeInterval(writeInterval) {}

CEventLogger::~CEventLogger()
{
    Stop();
}

int CEventLogger::Log(long timestamp, int msgid, const char* device, const char* detail, int level,
                      const char* facility, int userdata1, int userdata2, const char* userdata3)
{
    EventQueue& queue = Queue();
    if (uint32_t(timestamp) == 0) {
        std::lock_guard<std::mutex> lock(queue.lock);
        return int(queue.lastTimestamp);
    }
    EventRecord record{uint32_t(timestamp), uint32_t(msgid),     Bounded(device),     Bounded(detail),
                       uint32_t(level),     Bounded(facility),   uint32_t(userdata1), uint32_t(userdata2),
                       Bounded(userdata3)};
    bool firstDrop = false;
    int last = 0;
    {
        std::lock_guard<std::mutex> lock(queue.lock);
        queue.records.push_back(std::move(record));
        firstDrop = TrimQueue(queue);
        last = int(queue.lastTimestamp);
    }
    if (firstDrop)
        TraceFirstDrop();
    return last;
}

int CEventLogger::Start(bool fallback)
{
    if (m_embedded || m_database.IsOpen())
        return 0;
    std::string file = FileName();
    if (file.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(a_MakeFullPathName(nullptr, "Log"), ec);
        if (ec)
            TRACE("EventLogger: can not create the folder Log: %s\n", ec.message().c_str());
        file = a_MakeFullPathName(nullptr, "Log\\event.log");
        SetFileName(file);
        fallback = true;
    }

    int result = SQLITE_OK;
    EventDatabase database = EventDatabase::Open(file, result, m_busyTimeoutMs);
    if (result == SQLITE_CANTOPEN && !fallback) {
        TRACE("EventLogger: can not open %s (%d), the default file stands in\n", file.c_str(), result);
        SetFileName({});
        const int started = Start(true);
        if (started == 0)
            m_unopened = file;
        return started;
    }
    if (!database.IsOpen()) {
        TRACE("EventLogger: can not open %s (%d)\n", file.c_str(), result);
        return FailStart();
    }
    // A file that is not a database fails the check; that is a failed start, not a missing table.
    // A lock held by another connection or a full disk only delays the start: the writer
    // repeats the check until it passes, and the events wait in the queue meanwhile.
    const int table = database.PrepareTable();
    if (table != SQLITE_OK && !EventDatabase::IsTemporary(table)) {
        TRACE("EventLogger: %s: %s\n", file.c_str(), database.Describe(table).c_str());
        return FailStart();
    }
    m_startPending = table != SQLITE_OK;
    if (m_startPending)
        TRACE("EventLogger: %s: %s, the start is tried again\n", file.c_str(), database.Describe(table).c_str());
    m_database = std::move(database);
    StartThread();
    if (!m_startPending)
        TRACE("EventLogger: Logging successfully started!\n");
    return 0;
}

void CEventLogger::TraceBoundBelowEmptyLog(const EventDatabase& database) const
{
    const int bound = m_fileSize;
    const uint64_t empty = database.EmptySize();
    if (bound > 0 && uint64_t(bound) < empty)
        TRACE("EventLogger: eventlogger.filesize=%d is below the %llu bytes the log takes without events: "
              "no event is kept\n", bound, (unsigned long long)empty);
}

int CEventLogger::FailStart()
{
    TRACE("EventLogger: Start Logging failed!!\n");
    SetFileName({});
    return 1;
}

void CEventLogger::Stop()
{
    if (!m_database.IsOpen())
        return;
    StopThread();
    m_database.Close();
}

void CEventLogger::SetFile(const char* name)
{
    // The stop writes what is queued into the file in force so far.
    Stop();
    m_unopened.clear();
    m_outside.clear();
    const std::string given = name ? name : "";
    if (given.empty() || IsBelowProgramFolder(given)) {
        SetFileName(given.empty() ? std::string() : a_MakeFullPathName(nullptr, given.c_str()));
        Start(false);
        return;
    }
    TRACE("EventLogger: %s is not below the program folder, the default file stands in\n", given.c_str());
    SetFileName({});
    if (Start(false) == 0)
        m_outside = given;
}

uint64_t CEventLogger::GetFilesSize() const
{
    return m_database.IsOpen() ? EventDatabase::FilesSize(FileName()) : 0;
}

std::string CEventLogger::GetRelativeFileName() const
{
    if (!m_outside.empty())
        return m_outside;
    std::string name = m_unopened.empty() ? FileName() : m_unopened;
    if (!name.empty())
        a_MakeRelativePath(name);
    return name;
}

std::string CEventLogger::GetFallbackNotice() const
{
    if (!m_outside.empty())
        return "event log: " + m_outside + " is not below the program folder, the events go to " + FileName();
    if (m_unopened.empty())
        return {};
    return "event log: can not open " + m_unopened + ", the events go to " + FileName();
}

bool CEventLogger::IsBelowProgramFolder(const std::string& name)
{
    std::string relative = name;
    if (relative.rfind(".\\", 0) == 0 || relative.rfind("./", 0) == 0)
        relative.erase(0, 2);
    else if (!relative.empty() && relative[0] == '\\')
        relative.erase(0, 1);
    return a_IsSafeRelativePath(relative);
}

std::string CEventLogger::GetFilterText() const
{
    std::string text;
    uint32_t filter = m_filter;
    for (size_t level = 0; level < EVENT_LEVEL_NAMES.size(); ++level) {
        if (!(filter & (1u << level)))
            continue;
        if (!text.empty())
            text += ',';
        text += EVENT_LEVEL_NAMES[level];
    }
    return text;
}

void CEventLogger::SetFilterText(const char* text)
{
    uint32_t filter = 0;
    for (const std::string& piece : a_SplitString(text ? text : "", ',')) {
        for (size_t level = 0; level < EVENT_LEVEL_NAMES.size(); ++level)
            if (piece == EVENT_LEVEL_NAMES[level])
                filter |= 1u << level;
    }
    m_filter = filter;
}

void CEventLogger::SetWriteInterval(std::chrono::milliseconds interval)
{
    std::lock_guard<std::mutex> lock(m_wakeMutex);
    m_writeInterval = interval;
}

std::string CEventLogger::FileName() const
{
    std::lock_guard<std::mutex> lock(Queue().lock);
    return m_fileName;
}

void CEventLogger::SetFileName(std::string name)
{
    std::lock_guard<std::mutex> lock(Queue().lock);
    m_fileName = std::move(name);
}

void CEventLogger::StartThread()
{
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_wakeSet = false;
    }
    m_purgeSchedule = EventPurgeSchedule();
    m_boundChecked = false;
    m_running = true;
    m_writer = std::thread(&CEventLogger::WriterThread, this);
}

void CEventLogger::StopThread()
{
    if (!m_writer.joinable())
        return;
    m_running = false;
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_wakeSet = true;
    }
    m_wake.notify_all();
    // The writer never waits for the user-interface thread (it takes the queue lock only to
    // swap the queue out), so this join ends after at most one batch or a purge's step; the
    // steps of a purge tell the progress of the thread that waits here.
    const ProgressWaitedFor waiting;
    m_writer.join();
}

void CEventLogger::WriterThread()
{
    while (m_running) {
        bool woken = false;
        {
            std::unique_lock<std::mutex> lock(m_wakeMutex);
            woken = m_wake.wait_for(lock, m_writeInterval, [this] { return m_wakeSet; });
            m_wakeSet = false;
        }
        if (!woken) {
            WriteQueued();
            m_lastWrite = std::chrono::steady_clock::now();
            // What was queued while a purge ran goes at once, not a write interval after it.
            if (PurgeIfDue())
                WriteQueued();
        }
    }
    TRACE("EventLogger: Closing \n");
    // What was queued since the last batch belongs to this file.
    WriteQueued();
}

bool CEventLogger::FinishStart(const EventDatabase& database)
{
    if (!m_startPending)
        return true;
    const int table = database.PrepareTable();
    if (table != SQLITE_OK) {
        TRACE("EventLogger: %s, the start is tried again\n", database.Describe(table).c_str());
        return false;
    }
    m_startPending = false;
    TRACE("EventLogger: Logging successfully started!\n");
    return true;
}

void CEventLogger::WriteQueued()
{
    EventQueue& queue = Queue();
    std::deque<EventRecord> batch;
    std::string file;
    size_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(queue.lock);
        batch.swap(queue.records);
        queue.taken = batch.size();
        file = m_fileName;
        dropped = std::exchange(queue.dropped, 0);
    }
    if (dropped)
        TRACE("EventLogger: %zu events were dropped from a full queue\n", dropped);
    if (batch.empty() && !m_startPending)
        return;

    int result = SQLITE_OK;
    EventDatabase database = EventDatabase::Open(file, result, m_busyTimeoutMs);
    std::vector<size_t> kept;
    if (!database.IsOpen()) {
        TRACE("EventLogger: can not open %s (%d)\n", file.c_str(), result);
    } else if (FinishStart(database) && (batch.empty() || database.WriteBatch(batch, m_filter, &kept))) {
        SendToJournal(batch, kept);
        Written(queue, batch);
        return;
    }
    // Nothing is lost: the records wait for the next write, in front of newer ones.
    if (!batch.empty())
        TRACE("EventLogger: %zu events kept for the next write\n", batch.size());
    Requeue(queue, batch);
}

bool CEventLogger::WriteDuringPurge()
{
    std::chrono::milliseconds interval;
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        interval = m_writeInterval;
    }
    SignalProgress();
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastWrite >= interval) {
        WriteQueued();
        m_lastWrite = now;
    }
    // A stop ends the purge; the next start finishes it.
    return m_running;
}

bool CEventLogger::PurgeIfDue()
{
    if (m_startPending)
        return false;
    int result = SQLITE_OK;
    EventDatabase database = EventDatabase::Open(FileName(), result, m_busyTimeoutMs);
    if (!database.IsOpen())
        return false;
    // The settings are all read by the writer's first purge: its bound is looked at then.
    if (!m_boundChecked) {
        m_boundChecked = true;
        TraceBoundBelowEmptyLog(database);
    }
    const EventDatabase::Bounds bounds{uint32_t(std::max(0, m_period.load())),
                                       uint64_t(std::max(0, m_fileSize.load()))};
    const int64_t now = AutomationClock::Current().Now();
    // A log over its size with no row left (a bound below the empty log's size) has nothing to purge.
    if (!m_purgeSchedule.Due(now) && !(database.IsOverSize(bounds) && database.HasRows()))
        return false;
    database.Purge(bounds, now, EventDatabase::DEFAULT_PURGE_ROWS, [this] { return WriteDuringPurge(); },
                   [this] { return !m_running; });
    return true;
}

void CEventLogger::SendToJournal(const std::deque<EventRecord>& batch, const std::vector<size_t>& kept) const
{
    if (!m_journalOn)
        return;
    for (const size_t at : kept)
        m_journal->Send(EventJournal::Fields(batch[at]));
}
