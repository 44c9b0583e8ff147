#pragma once
// The values the WebSocket subscriptions watch, on the window thread only. An item ("object*
// keyword") that several subscriptions watch is read once per look. Items are looked at when the
// console's set path reports a set of their object (at once) and otherwise at their interval (the
// shortest of the subscriptions watching them): the model has no change event every writer
// passes. A subscriber's rights are looked at again every RIGHTS_EVERY: items he no longer
// reaches leave his subscriptions, and a subscriber whose user is gone ends. Each item keeps the
// object its path names while the root's object table keeps its stamp: every object that enters
// or leaves the table (a deletion, a rename, a project loaded) changes it, and then every item is
// found again by name before anything is read.

#include "ConsoleClock.h"
#include "ConsoleUser.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ConsoleProject;
class HOSTINFO;
struct WebRpcState;

class WebWatch {
public:
    using TimePoint = ConsoleClock::TimePoint;
    static constexpr std::chrono::seconds RIGHTS_EVERY{1};

    struct Change {
        std::weak_ptr<WebRpcState> socket;
        int subscription = 0;
        std::string item;  // as the client named it (UTF-8)
        std::string value;  // UTF-8
    };
    struct Added {
        std::vector<std::pair<std::string, std::string>> values;  // items watched, their values now
        std::vector<std::string> unknown;  // items not found or out of the user's reach
    };
    // The user a subscriber's socket acts for now; none: it ends.
    using UserOf = std::function<std::optional<ConsoleUser>(const WebRpcState&)>;

    // The root and the project must outlive the watch.
    WebWatch(HOSTINFO* root, const ConsoleProject* project, UserOf userOf);

    Added Add(const std::shared_ptr<WebRpcState>& socket, int subscription, const std::vector<std::string>& items,
              std::chrono::milliseconds interval, const ConsoleUser& user, TimePoint now);
    void Remove(const WebRpcState* socket, int subscription);
    void RemoveSocket(const WebRpcState* socket);

    // Reads the items due by `now` (every item of `object` when given), and the rights when due:
    // the changes, and the sockets whose user is gone.
    struct Look {
        std::vector<Change> changes;
        std::vector<std::weak_ptr<WebRpcState>> ended;
    };
    Look Poll(TimePoint now, HOSTINFO* object = nullptr);
    // When an item is next due; none while nothing is watched.
    std::optional<TimePoint> NextDue() const;
    size_t Items() const { return m_items.size(); }
    // How many reads the looks made, for the bench.
    uint64_t Reads() const { return m_reads; }

private:
    struct Watcher {
        std::weak_ptr<WebRpcState> socket;
        const WebRpcState* key;
        int subscription;
        std::string item;  // as the client named it
        std::chrono::milliseconds interval;
    };
    struct Item {
        std::string path;     // station text
        std::string keyword;  // station text
        std::optional<std::string> value;  // the last value read (station text)
        HOSTINFO* object = nullptr;  // what the path named at m_tableStamp
        std::vector<Watcher> watchers;
        TimePoint due{};
        std::chrono::milliseconds Interval() const;
    };
    std::optional<std::string> Read(Item& item);
    HOSTINFO* Object(Item& item);
    void FindAgainIfTheTableChanged();
    void CheckRights(Look& look);
    void DropEmpty();

    HOSTINFO* m_root;
    const ConsoleProject* m_project;
    UserOf m_userOf;
    std::map<std::string, Item> m_items;  // by "path*keyword" in station text
    uint64_t m_tableStamp = 0;  // of the root's table when the items' objects were found
    TimePoint m_rightsDue{};
    uint64_t m_reads = 0;
};
