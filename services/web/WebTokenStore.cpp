/*
 * Guards the token list behind a mutex. Each Check or Refresh first calls ReadIfChanged, which
 * rereads the list only when the file's stamp moved, puts names that dropped out into m_gone for
 * Refresh to hand over, and swaps in the new entries. A matching Check stamps the token's digest
 * with the wall time in m_uses. WriteUsesIfDue writes the uses file at most once per
 * WRITE_INTERVAL, and the destructor writes what is still pending.
 */
#include "WebTokenStore.h"

#include "WebTokenTime.h"

#include <algorithm>
#include <utility>

WebTokenStore::WebTokenStore(std::string tokens, Report report, FileClock& clock)
    : m_path(std::move(tokens)), m_usesPath(WebTokenUsesPath(m_path)), m_report(std::move(report)), m_clock(clock)
{
    std::string text;
    // A refused uses file is only reported: text stays empty, so the uses start empty and the
    // tokens still work.
    if (std::string refused = ReadWebTokenFile(m_usesPath, text); !refused.empty())
        m_report(m_usesPath + " " + refused + ": the last uses start afresh");
    m_uses = WebTokenUses(text);
    // ReadIfChanged expects m_mutex held; m_read is still false, so this first read always
    // happens.
    const std::lock_guard<std::mutex> lock(m_mutex);
    ReadIfChanged();
}

WebTokenStore::~WebTokenStore()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_usesChanged)
        WriteUses();
}

std::optional<WebTokenGrant> WebTokenStore::Check(const std::string& token)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    ReadIfChanged();
    const WebTokenDigest digest = DigestOfWebToken(token);
    // Every digest is compared, so the time taken tells nothing of which one matched.
    const WebTokenEntry* found = nullptr;
    for (const WebTokenEntry& entry : m_entries)
        if (SameWebTokenDigest(entry.digest, digest))
            found = &entry;
    if (!found)
        return std::nullopt;
    WebTokenGrant grant{found->name, WebTokenList::ProjectUserName(found->user)};
    m_uses.Set(digest, WebTokenTimeText(m_clock.Wall()));
    m_usesChanged = true;
    WriteUsesIfDue();
    return grant;
}

std::vector<std::string> WebTokenStore::Refresh()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    ReadIfChanged();
    WriteUsesIfDue();
    // The exchange leaves m_gone empty, so each name is handed over once and the next Refresh
    // brings only new removals.
    return std::exchange(m_gone, {});
}

void WebTokenStore::ReadIfChanged()
{
    const WebTokenFileStamp stamp = WebTokenFileStamp::Of(m_path);
    if (m_read && stamp == m_stamp)
        return;
    // The stamp is taken before the read: a file changed meanwhile is read again at the next call.
    m_read = true;
    m_stamp = stamp;
    std::string text;
    std::vector<WebTokenEntry> entries;
    const std::string refused = ReadWebTokenFile(m_path, text);
    m_readable = refused.empty();
    if (!m_readable) {
        m_report(m_path + " " + refused + ": no token is accepted");
    } else {
        WebTokenList list(text);
        for (const std::string& error : list.Errors())
            m_report(m_path + " " + error + "; that line grants nothing");
        entries = list.Entries();
    }
    // NoteGone must run before the swap, since it compares the old m_entries with the new list; a
    // refused file gives an empty list, so every name read before counts as gone.
    NoteGone(entries);
    m_entries = std::move(entries);
}

void WebTokenStore::NoteGone(const std::vector<WebTokenEntry>& entries)
{
    for (const WebTokenEntry& old : m_entries) {
        const bool kept = std::any_of(entries.begin(), entries.end(), [&old](const WebTokenEntry& entry) {
            return entry.name == old.name && SameWebTokenDigest(entry.digest, old.digest);
        });
        // A name already waiting in m_gone is not added twice, for instance when the file changes
        // twice between two Refresh calls.
        if (!kept && std::find(m_gone.begin(), m_gone.end(), old.name) == m_gone.end())
            m_gone.push_back(old.name);
    }
}

void WebTokenStore::WriteUsesIfDue()
{
    if (!m_usesChanged)
        return;
    const auto now = m_clock.Steady();
    // The first write goes at once, since m_lastWrite is empty; after that, a use 30 s after a
    // write waits, and one 60 s after goes through.
    if (m_lastWrite && now - *m_lastWrite < WRITE_INTERVAL)
        return;
    m_lastWrite = now;
    WriteUses();
}

void WebTokenStore::WriteUses()
{
    // The uses of tokens no longer listed go; while the file is refused as a whole, none does.
    if (m_readable) {
        std::vector<WebTokenDigest> listed;
        for (const WebTokenEntry& entry : m_entries)
            listed.push_back(entry.digest);
        m_uses.KeepOnly(listed);
    }
    const std::string failed = WriteWebTokenFile(m_usesPath, m_uses.Text());
    if (!failed.empty() && !m_usesFailed)
        m_report(m_usesPath + " " + failed + ": the last uses are kept in memory");
    m_usesFailed = !failed.empty();
    // A failed write leaves m_usesChanged set, so the next due call retries; m_usesFailed limits
    // the report to the first of a run of failures.
    m_usesChanged = !failed.empty();
}
