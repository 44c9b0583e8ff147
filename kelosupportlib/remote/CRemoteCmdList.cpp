/*
 * Turns the main command's output into the list's rows and answers where rows lie and which fold.
 * Parse adds a header row whenever a line's key differs from the line before, then one message row
 * per line, stopping after MAX_MESSAGES messages (headers are not counted). HitTest adds the rows'
 * heights below the title band, and Fold flips the visibility of one key's messages, which changes
 * those heights.
 */
#include "remote/CRemoteCmdList.h"

#include <cstdio>

namespace {

// The text before the next blank; the rest after it goes on. Without a blank the whole rest is
// the field and stays as it is, so the later fields repeat it.
std::string NextField(std::string& rest)
{
    const size_t blank = rest.find(' ');
    // Example: rest "a b" gives "a" and leaves "b"; the next two calls both give "b". A line with
    // too few fields repeats its last word in the later fields.
    if (blank == std::string::npos)
        return rest;
    std::string field = rest.substr(0, blank);
    rest.erase(0, blank + 1);
    return field;
}

}  // namespace

int REMOTECMDMESSAGE::Height() const
{
    if (kind == HEADER)
        return 25;
    if (!visible)
        return 0;
    return length ? 50 : 25;
}

void CRemoteCmdList::Parse(const std::string& output, const std::string& remotePrefix,
                           const std::string& localPrefix)
{
    m_messages.clear();
    std::string previousKey;
    std::string previousPath;
    int count = 0;
    size_t start = 0;
    while (start < output.size() && count < MAX_MESSAGES) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        std::string rest = output.substr(start, end - start);
        start = end + 1;
        // Drops a trailing '\r' so output with CRLF line ends parses the same as LF output.
        if (!rest.empty() && rest.back() == '\r')
            rest.pop_back();
        if (rest.empty())
            continue;
        REMOTECMDMESSAGE message;
        message.key = NextField(rest);
        message.text1 = NextField(rest);
        message.text2 = NextField(rest);
        message.text3 = NextField(rest);
        // Only neighbouring lines are grouped: a key that comes back after another key gets a
        // second header.
        if (message.key != previousKey) {
            previousKey = message.key;
            REMOTECMDMESSAGE header;
            header.kind = REMOTECMDMESSAGE::HEADER;
            header.key = message.key;
            m_messages.push_back(header);
        }
        // After the four fields, rest should hold "path length". Without a blank the message takes
        // the path of the line before and keeps length 0.
        const size_t blank = rest.find(' ');
        if (blank != std::string::npos) {
            previousPath = rest.substr(0, blank);
            // Only a leading prefix is swapped. Example: remotePrefix "/srv/" and localPrefix
            // "L:\" turn "/srv/a.wav" into "L:\a.wav".
            if (!remotePrefix.empty() && previousPath.compare(0, remotePrefix.size(), remotePrefix) == 0)
                previousPath.replace(0, remotePrefix.size(), localPrefix);
            const std::string length = rest.substr(blank + 1);
            if (!length.empty())
                std::sscanf(length.c_str(), "%d", &message.length);
        }
        message.path = previousPath;
        m_messages.push_back(std::move(message));
        ++count;
    }
}

int CRemoteCmdList::HitTest(int y, int* top) const
{
    // A folded row adds 0, so it is never hit. With heights 25 and 50, row 0 spans 50..75 and row
    // 1 spans 75..125, so y=90 hits row 1 with top 75.
    int rowTop = TITLE_HEIGHT;
    for (size_t i = 0; i < m_messages.size(); ++i) {
        const int bottom = rowTop + m_messages[i].Height();
        if (bottom > y) {
            if (top)
                *top = rowTop;
            return int(i);
        }
        rowTop = bottom;
    }
    return -1;
}

bool CRemoteCmdList::Fold(int headerRow)
{
    // Only a header row folds; a message row or a row out of range returns false.
    if (headerRow < 0 || size_t(headerRow) >= m_messages.size() ||
        m_messages[size_t(headerRow)].kind != REMOTECMDMESSAGE::HEADER)
        return false;
    const std::string key = m_messages[size_t(headerRow)].key;
    bool changed = false;
    for (REMOTECMDMESSAGE& message : m_messages)
        if (message.kind == REMOTECMDMESSAGE::MESSAGE && message.key == key) {
            message.visible = !message.visible;
            changed = true;
        }
    return changed;
}
