#pragma once
// The messages of the remote-command list, parsed from the main command's output, with their
// folding and the rows' places; no widgets. Each output line reads
// "key text1 text2 text3 path length" (blank separated); a new key starts a group header.

#include "remote/REMOTECMDMESSAGE.h"

#include <string>
#include <vector>

class CRemoteCmdList {
public:
    static constexpr int MAX_MESSAGES = 101;
    static constexpr int TITLE_HEIGHT = 50;

    // Replaces the list by the messages of `output`; a path beginning with `remotePrefix` gets
    // `localPrefix` in its place.
    void Parse(const std::string& output, const std::string& remotePrefix, const std::string& localPrefix);

    const std::vector<REMOTECMDMESSAGE>& Messages() const { return m_messages; }
    bool IsEmpty() const { return m_messages.empty(); }

    // The row whose band holds y (client coordinates) and its top; -1 when none.
    int HitTest(int y, int* top = nullptr) const;
    // Shows or hides every message of the header's key; true when any changed.
    bool Fold(int headerRow);

private:
    std::vector<REMOTECMDMESSAGE> m_messages;
};
