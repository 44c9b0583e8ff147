/*
 * Keeps one Item per object and keyword, shared by every subscription naming it, holding the last
 * value read and the object found for its path. Add creates or joins an Item and reads it when it
 * has no value yet. Poll drops watchers of closed sockets, rereads due items and turns each
 * changed value into a Change per watcher. Every RIGHTS_EVERY, CheckRights drops watchers whose
 * user no longer reaches the object. Before any read, FindAgainIfTheTableChanged looks every path
 * up again if the table stamp moved.
 */
#include "WebWatch.h"

#include "ConsoleKeywordRequest.h"
#include "ConsoleRights.h"
#include "WebRpcState.h"
#include "WebText.h"
#include "basalt.h"

#include <algorithm>

namespace {

// "object*keyword" in station text; none when the item has no '*', an empty part or a character
// the station's code page lacks.
std::optional<std::pair<std::string, std::string>> StationItem(const std::string& item)
{
    // Only the first '*' splits, so in "a*b*c" the keyword is "b*c".
    const size_t star = item.find('*');
    if (star == std::string::npos)
        return std::nullopt;
    std::optional<std::string> path = StationText(item.substr(0, star));
    std::optional<std::string> keyword = StationText(item.substr(star + 1));
    if (!path || !keyword || path->empty() || keyword->empty() || path->size() > ConsoleKeywordRequest::VALUE_LIMIT ||
        keyword->size() > ConsoleKeywordRequest::VALUE_LIMIT)
        return std::nullopt;
    return std::make_pair(std::move(*path), std::move(*keyword));
}

} // namespace

std::chrono::milliseconds WebWatch::Item::Interval() const
{
    // With no watchers this is the largest duration; Poll calls it only for an item that still has
    // watchers.
    std::chrono::milliseconds shortest = std::chrono::milliseconds::max();
    for (const Watcher& watcher : watchers)
        shortest = std::min(shortest, watcher.interval);
    return shortest;
}

WebWatch::WebWatch(HOSTINFO* root, const ConsoleProject* project, UserOf userOf)
    : m_root(root), m_project(project), m_userOf(std::move(userOf))
{
}

namespace {

// Changes whenever an object enters or leaves the table the root's objects are found in, to a
// number no table had before: what a path was found to be holds while the stamp stays.
uint64_t TableStamp(HOSTINFO* root)
{
    const CHashTable<HOSTINFO*>* table = root->HasHostinfoTable() ? root->GetHostinfoTable() : nullptr;
    // With no table the stamp is 0, the value m_tableStamp starts with, so no lookup is redone
    // until a table appears.
    return table ? table->GetStamp() : 0;
}

} // namespace

void WebWatch::FindAgainIfTheTableChanged()
{
    const uint64_t stamp = TableStamp(m_root);
    if (stamp == m_tableStamp)
        return;
    m_tableStamp = stamp;
    // A path that no longer names an object leaves item.object null, and Read then yields none.
    for (auto& [key, item] : m_items)
        item.object = a_FindHostinfo(m_root, item.path.c_str());
}

// Checked before every read: a get's handler may itself take objects out of the tree.
HOSTINFO* WebWatch::Object(Item& item)
{
    FindAgainIfTheTableChanged();
    return item.object;
}

std::optional<std::string> WebWatch::Read(Item& item)
{
    // Counted even when the object is gone and nothing is read.
    ++m_reads;
    HOSTINFO* object = Object(item);
    if (!object)
        return std::nullopt;
    ConsoleKeywordRequest request(object, item.keyword);
    std::string value;
    if (!request.Found() || !request.Get(value))
        return std::nullopt;
    return value;
}

WebWatch::Added WebWatch::Add(const std::shared_ptr<WebRpcState>& socket, int subscription,
                              const std::vector<std::string>& items, std::chrono::milliseconds interval,
                              const ConsoleUser& user, TimePoint now)
{
    const std::optional<ConsoleUser> holder = user;  // the rights point into it
    const ConsoleRights rights(holder, m_root, m_project);
    FindAgainIfTheTableChanged();
    Added added;
    for (const std::string& name : items) {
        const auto parts = StationItem(name);
        HOSTINFO* object = parts ? a_FindHostinfo(m_root, parts->first.c_str()) : nullptr;
        if (!object || !rights.Reaches(object)) {
            added.unknown.push_back(name);
            continue;
        }
        // The key is built from station text, so two client spellings that convert to the same
        // text share one item, while each watcher keeps its own name.
        const std::string key = parts->first + "*" + parts->second;
        auto found = m_items.find(key);
        Item& item = found != m_items.end() ? found->second
                                             : m_items.emplace(key, Item{parts->first, parts->second, {}, object, {}, now})
                                                   .first->second;
        // An item that already holds a value is joined without a read, so the value returned is
        // the one read at its last look.
        if (found == m_items.end() || !item.value)
            item.value = Read(item);
        if (!item.value) {
            added.unknown.push_back(name);
            // An item that still has watchers stays even when this read failed; a new one is
            // erased at once.
            if (item.watchers.empty())
                m_items.erase(key);
            continue;
        }
        item.watchers.push_back(Watcher{socket, socket.get(), subscription, name, interval});
        // The earlier of the two wins: an item due in 5 s joined at a 1 s interval becomes due in
        // 1 s; TimePoint{} marks an item never scheduled.
        item.due = std::min(item.due == TimePoint{} ? now + interval : item.due, now + interval);
        added.values.emplace_back(name, Utf8Text(*item.value));
    }
    return added;
}

void WebWatch::Remove(const WebRpcState* socket, int subscription)
{
    for (auto& [key, item] : m_items)
        std::erase_if(item.watchers,
                      [&](const Watcher& w) { return w.key == socket && w.subscription == subscription; });
    DropEmpty();
}

void WebWatch::RemoveSocket(const WebRpcState* socket)
{
    for (auto& [key, item] : m_items)
        std::erase_if(item.watchers, [&](const Watcher& w) { return w.key == socket; });
    DropEmpty();
}

void WebWatch::DropEmpty()
{
    std::erase_if(m_items, [](const auto& entry) { return entry.second.watchers.empty(); });
}

WebWatch::Look WebWatch::Poll(TimePoint now, HOSTINFO* object)
{
    Look look;
    FindAgainIfTheTableChanged();
    // A poll for one object's set leaves the rights check and every item's schedule alone.
    if (!object && now >= m_rightsDue) {
        m_rightsDue = now + RIGHTS_EVERY;
        CheckRights(look);
    }
    for (auto& [key, item] : m_items) {
        std::erase_if(item.watchers, [](const Watcher& w) {
            const auto socket = w.socket.lock();
            return !socket || socket->closed;
        });
        // A set's object is matched by the object each item names now.
        const bool due = object ? item.object == object : now >= item.due;
        if (!due || item.watchers.empty())
            continue;
        if (!object)
            item.due = now + item.Interval();
        std::optional<std::string> value = Read(item);
        // No Change is made when the read fails or yields the value already sent; after a failed
        // read the old value is kept.
        if (!value || value == item.value)
            continue;
        item.value = std::move(value);
        const std::string text = Utf8Text(*item.value);
        for (const Watcher& watcher : item.watchers)
            look.changes.push_back(Change{watcher.socket, watcher.subscription, watcher.item, text});
    }
    // Items whose watchers all closed or lost their rights are dropped here.
    DropEmpty();
    return look;
}

void WebWatch::CheckRights(Look& look)
{
    // A socket's user, and his rights pointing into it: none when he is gone.
    struct Judge {
        std::optional<ConsoleUser> user;
        std::optional<ConsoleRights> rights;
    };
    std::map<const WebRpcState*, Judge> judges;
    for (auto& [key, item] : m_items) {
        // Looked up once per item, before its watchers are judged; a null object removes every
        // watcher of the item.
        HOSTINFO* object = Object(item);
        std::erase_if(item.watchers, [&](const Watcher& watcher) {
            const auto socket = watcher.socket.lock();
            if (!socket || socket->closed)
                return true;
            auto known = judges.find(watcher.key);
            if (known == judges.end()) {
                // m_userOf is asked once per socket per check, and a socket whose user is gone
                // lands in `ended` once, however many items it watches.
                known = judges.emplace(watcher.key, Judge{m_userOf(*socket), std::nullopt}).first;
                Judge& judge = known->second;
                if (judge.user)
                    judge.rights.emplace(judge.user, m_root, m_project);
                else
                    look.ended.push_back(socket);
            }
            const Judge& judge = known->second;
            // A watcher with no rights, such as one of an ended socket, is removed too.
            return !judge.rights || !object || !judge.rights->Reaches(object);
        });
    }
}

std::optional<WebWatch::TimePoint> WebWatch::NextDue() const
{
    std::optional<TimePoint> next;
    for (const auto& [key, item] : m_items)
        if (!next || item.due < *next)
            next = item.due;
    // m_rightsDue counts only while something is watched; with no items there is nothing to wake
    // for.
    if (next)
        next = std::min(*next, m_rightsDue);
    return next;
}
