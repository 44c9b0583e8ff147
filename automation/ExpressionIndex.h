#pragma once
// Which expressions name which input, "time", "beat" or a clock field, kept up to date as
// expressions change. It answers exactly what a substring test over the expression texts
// answers: "in1" finds every expression whose text holds in1, in10 and in123 included.

#include <string>
#include <unordered_map>
#include <vector>

class ExpressionIndex {
public:
    // The words besides in<n> that changes are looked up by.
    static constexpr const char* WATCHED[] = {"time", "beat", "sec", "min", "hour", "day", "month", "year"};

    // Expression i now has this text (empty: none).
    void Set(int i, const std::string& text);
    // The expressions, in index order, whose text contains `key`: "in" followed by a number
    // written without leading zeros, or one of the watched words. Null when there are none.
    const std::vector<int>* Find(const std::string& key) const;

private:
    static std::vector<std::string> Keys(const std::string& text);

    std::unordered_map<std::string, std::vector<int>> m_lists;
    std::vector<std::vector<std::string>> m_keys;  // the keys of each expression
};
