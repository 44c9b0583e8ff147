/*
 * Indexes numbered expressions by the keys their text mentions. For each expression it keeps its
 * keys, and for each key an ascending list of the expressions holding it; Find answers from those
 * lists. Set removes an expression's old keys before adding the new ones, so both maps stay in
 * step.
 */
#include "ExpressionIndex.h"

#include <algorithm>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Every "in" followed by digits holds in<prefix> for each prefix of those digits.
std::vector<std::string> ExpressionIndex::Keys(const std::string& text)
{
    std::vector<std::string> keys;
    // Example: "in12" gives "in1" and "in12", while "in" with no digit gives nothing. The search
    // restarts one character on.
    for (size_t at = text.find("in"); at != std::string::npos; at = text.find("in", at + 1)) {
        for (size_t end = at + 2; end < text.size() && IsDigit(text[end]); ++end)
            keys.push_back(text.substr(at, end + 1 - at));
    }
    for (const char* word : WATCHED)
        if (text.find(word) != std::string::npos)
            keys.emplace_back(word);
    // After sorting and removing duplicates, each key occurs once per expression, so Set erases it
    // only once.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

void ExpressionIndex::Set(int i, const std::string& text)
{
    if (i < 0)
        return;
    if (size_t(i) >= m_keys.size())
        m_keys.resize(size_t(i) + 1);
    // Every stored key was entered with i by an earlier Set, so find and lower_bound land on
    // existing entries.
    for (const std::string& key : m_keys[size_t(i)]) {
        auto found = m_lists.find(key);
        auto& list = found->second;
        list.erase(std::lower_bound(list.begin(), list.end(), i));
        // An empty list is removed, so Find returns null for that key.
        if (list.empty())
            m_lists.erase(found);
    }
    m_keys[size_t(i)] = Keys(text);
    for (const std::string& key : m_keys[size_t(i)]) {
        auto& list = m_lists[key];
        // Inserting at lower_bound keeps each list ascending, which the removal's lower_bound
        // needs.
        list.insert(std::lower_bound(list.begin(), list.end(), i), i);
    }
}

const std::vector<int>* ExpressionIndex::Find(const std::string& key) const
{
    auto found = m_lists.find(key);
    return found == m_lists.end() ? nullptr : &found->second;
}
