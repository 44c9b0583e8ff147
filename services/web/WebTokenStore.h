#pragma once
// The running station's tokens for machines: answers the web door's WebTokenCheck from the file
// Tokens (WebTokenList.h). The file is read again whenever what stands at its name changed (its
// inode, size, modification time to the nanosecond, or its mode), looked at in every call, so a
// token revoked with `Kelonet --revoke-token` grants nothing from the next request on. A file
// that is refused (a link, a pipe, a folder, one that others may read ...) lists no token; a line
// that does not read grants nothing while the others stand. Each refusal is reported once per
// change of the file, naming the line, never with a token or a digest in it.
//
// The last use of each token is kept in memory and written to the file beside it (WebTokenUses.h)
// at most once a minute: at a use or a Refresh when the last write is a minute or more ago, and
// when the store goes.
//
// Threads: any thread may call; a mutex makes the calls one at a time. The door calls Check and
// Refresh on its own thread. A call looks at the file's name (one lstat), reads the file when it
// changed (at most WEB_TOKEN_FILE_BOUND bytes) and, at most once a minute, writes the small file
// of last uses: it never waits on anything else. The clock and the report are called with the
// mutex held and must not call the store.

#include "FileClock.h"
#include "WebTokenCheck.h"
#include "WebTokenFile.h"
#include "WebTokenList.h"
#include "WebTokenUses.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class WebTokenStore : public WebTokenCheck {
public:
    // Gets each problem with the files, as a line for the log.
    using Report = std::function<void(const std::string& line)>;
    static constexpr std::chrono::minutes WRITE_INTERVAL{1};

    // The tokens the file `tokens` lists (WebTokenFilePath() in the station), read now; `clock`
    // gives the time of a use (its wall clock) and spaces the writes (its steady clock).
    WebTokenStore(std::string tokens, Report report, FileClock& clock = FileClock::System());
    // Writes the last uses not yet written.
    ~WebTokenStore() override;
    WebTokenStore(const WebTokenStore&) = delete;
    WebTokenStore& operator=(const WebTokenStore&) = delete;

    // The grant's user is spelt as the project's user table spells it (its code page).
    std::optional<WebTokenGrant> Check(const std::string& token) override;
    std::vector<std::string> Refresh() override;

private:
    // The calls below are made with m_mutex held.
    void ReadIfChanged();
    // Adds the names of m_entries that `entries` lists no longer (or lists for another token).
    void NoteGone(const std::vector<WebTokenEntry>& entries);
    void WriteUsesIfDue();
    void WriteUses();

    const std::string m_path;
    const std::string m_usesPath;
    const Report m_report;
    FileClock& m_clock;

    std::mutex m_mutex;
    bool m_read = false;
    WebTokenFileStamp m_stamp;  // of the file read last
    bool m_readable = false;    // the file read last was not refused as a whole
    std::vector<WebTokenEntry> m_entries;
    std::vector<std::string> m_gone;  // names no longer listed, not yet told by Refresh
    WebTokenUses m_uses;
    bool m_usesChanged = false;  // uses not yet written
    bool m_usesFailed = false;   // the last write failed (reported once)
    std::optional<std::chrono::steady_clock::time_point> m_lastWrite;
};
