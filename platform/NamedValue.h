#pragma once
// A setting's value spelt as one of a few names (`off`, `allowed`, `required`), in any case: the
// names and what each stands for in one table, read by one function.

#include <strings.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

template <typename Value>
struct NamedValue {
    const char* name;
    Value value;
};

// The value of the row whose name is the whole of `text` but for case; nothing when no row's is.
template <typename Value, size_t N>
std::optional<Value> ReadNamedValue(std::string_view text, const NamedValue<Value> (&table)[N])
{
    for (const NamedValue<Value>& row : table) {
        if (text.size() == std::char_traits<char>::length(row.name) &&
            ::strncasecmp(text.data(), row.name, text.size()) == 0)
            return row.value;
    }
    return std::nullopt;
}
