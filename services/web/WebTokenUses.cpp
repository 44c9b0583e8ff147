/*
 * Keeps each token's last-use time as a list in first-seen order, parsed from and turned back into
 * the uses file's text, one line per digest; each lookup is a linear scan by digest.
 */
#include "WebTokenUses.h"

#include "WebTokenTime.h"

#include <algorithm>

WebTokenUses::WebTokenUses(std::string_view text)
{
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // Without a final newline the last line is the rest of the text, and the loop ends once
        // text is empty.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const size_t space = line.find(' ');
        if (space == std::string_view::npos)
            continue;
        const auto digest = WebTokenDigestFromHex(line.substr(0, space));
        const std::string_view time = line.substr(space + 1);
        // A line whose digest or time does not parse is dropped; a digest seen twice keeps the
        // later line's time, because Set overwrites in place.
        if (digest && WebTokenTimeFromText(time))
            Set(*digest, std::string(time));
    }
}

size_t WebTokenUses::IndexOf(const WebTokenDigest& digest) const
{
    return size_t(std::find_if(m_uses.begin(), m_uses.end(),
                               [&digest](const Use& use) { return SameWebTokenDigest(use.digest, digest); }) -
                  m_uses.begin());
}

std::string WebTokenUses::LastUse(const WebTokenDigest& digest) const
{
    const size_t index = IndexOf(digest);
    return index < m_uses.size() ? m_uses[index].lastUsed : std::string();
}

void WebTokenUses::Set(const WebTokenDigest& digest, const std::string& lastUsed)
{
    const size_t index = IndexOf(digest);
    if (index < m_uses.size())
        m_uses[index].lastUsed = lastUsed;
    else
        m_uses.push_back({digest, lastUsed});
}

void WebTokenUses::KeepOnly(const std::vector<WebTokenDigest>& kept)
{
    // Erase-remove keeps the remaining uses in their order; an empty `kept` forgets them all.
    m_uses.erase(std::remove_if(m_uses.begin(), m_uses.end(),
                                [&kept](const Use& use) {
                                    return std::none_of(kept.begin(), kept.end(), [&use](const WebTokenDigest& digest) {
                                        return SameWebTokenDigest(use.digest, digest);
                                    });
                                }),
                 m_uses.end());
}

std::string WebTokenUses::Text() const
{
    std::string text;
    for (const Use& use : m_uses)
        text += WebTokenDigestHex(use.digest) + ' ' + use.lastUsed + '\n';
    return text;
}
