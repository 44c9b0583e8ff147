/*
 * Widget-free rules behind the functions-and-connections dialog: a text filter on keywords,
 * expansion of dotted keywords into tree children below a path, matching keywords to list rows,
 * flattening and regrouping tree groups, and the names and function values a drop produces. The
 * functions keep no state and work only on the strings and lists passed in, so widget code may
 * call them in any order.
 */
#include "ParameterDialogRules.h"

#include "basalt.h"

#include <algorithm>
#include <cstring>

namespace ParameterDialogRules {

namespace {

constexpr std::string_view CONNECTIONS_TEXT = "Connections";
constexpr std::string_view FUNCTIONS_TEXT = "Functions";

bool Contains(const KeywordList& texts, std::string_view text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The keyword's part below `path`; none when the keyword does not lie below it.
std::optional<std::string_view> Below(std::string_view keyword, std::string_view path)
{
    if (path.empty())
        return keyword;
    // The character after the path must be '.', so path "ab" does not claim "abc.d", while "a.b.c"
    // below "a" gives "b.c".
    if (keyword.size() <= path.size() || !keyword.starts_with(path) || keyword[path.size()] != '.')
        return std::nullopt;
    return keyword.substr(path.size() + 1);
}

std::string_view FromFirstDot(std::string_view text)
{
    const size_t dot = text.find('.');
    // The dot is kept, so "Pump.In.Flow" gives ".In.Flow"; a text without a dot gives empty.
    return dot == std::string_view::npos ? std::string_view() : text.substr(dot);
}

}  // namespace

bool KeywordFilter::Passes(const char* keyword) const
{
    if (text.empty())
        return true;
    return (matchCase ? strstr(keyword, text.c_str()) : a_StrStrI(keyword, text.c_str())) != nullptr;
}

bool KeywordFilter::AnyPasses(const KeywordList& keywords) const
{
    return std::any_of(keywords.begin(), keywords.end(), [this](const std::string& k) { return Passes(k); });
}

bool KeywordFilter::AnyPasses(const char* const* keywords) const
{
    // Expects a non-null array. An empty one, whose first entry is null, answers false even when
    // the filter text is empty.
    for (; *keywords; ++keywords)
        if (Passes(*keywords))
            return true;
    return false;
}

std::vector<TreeChild> ExpandChildren(const KeywordList& keywords, std::string_view path, const KeywordFilter& filter)
{
    std::vector<TreeChild> children;
    const auto find = [&children](std::string_view text) {
        return std::find_if(children.begin(), children.end(), [text](const TreeChild& c) { return c.text == text; });
    };
    for (const std::string& keyword : keywords) {
        // The filter tests the whole keyword, not only its part below the path.
        if (!filter.Passes(keyword))
            continue;
        const std::optional<std::string_view> rest = Below(keyword, path);
        if (!rest)
            continue;
        const size_t dot = rest->find('.');
        if (dot == std::string_view::npos) {
            if (!rest->empty() && find(*rest) == children.end())
                children.push_back({std::string(*rest), false});
            continue;
        }
        const std::string_view group = rest->substr(0, dot);
        if (auto existing = find(group); existing != children.end()) {
            existing->group = true;  // a keyword of that name gets a placeholder and stays where it is
            continue;
        }
        // Groups go in front of the first child without children.
        auto place = std::find_if(children.begin(), children.end(), [](const TreeChild& c) { return !c.group; });
        // Inserting before the first keyword keeps the groups in first-seen order: "a.x", "k",
        // "b.y", "a.z" at the top give a, b, k.
        children.insert(place, {std::string(group), true});
    }
    return children;
}

std::string JoinPath(const std::vector<std::string>& texts)
{
    std::string path;
    for (const std::string& text : texts)
        path += (path.empty() ? "" : ".") + text;
    return path;
}

bool ListMatches(std::string_view keyword, std::string_view text)
{
    if (keyword == text)
        return true;
    // The '.' check keeps "MyFlow" from matching "Flow", while "In.Flow" does match.
    return keyword.size() > text.size() && keyword.ends_with(text) && keyword[keyword.size() - text.size() - 1] == '.';
}

std::string RowText(std::string_view objectName, std::string_view keyword, std::string_view text)
{
    std::string row(objectName);
    // Assumes a pair that ListMatches accepts. "In.Flow" for "Flow" on object "Pump" gives
    // "Pump.In"; an equal keyword leaves the name alone.
    if (keyword.size() > text.size())
        row.append(".").append(keyword.substr(0, keyword.size() - text.size() - 1));
    return row;
}

bool InScope(Scope scope, bool sameObject, bool sameClass)
{
    switch (scope) {
    case Scope::SelectedObject:
        return sameObject;
    case Scope::SameClass:
        return sameClass;
    case Scope::AllObjects:
        return true;
    }
    return false;
}

KeywordList FlattenGroup(const KeywordList& keywords, std::string_view groupPath, std::string_view groupText,
                         const KeywordFilter& filter, const KeywordList& parentChildren)
{
    KeywordList texts;
    // This is where the group's own segment starts in each keyword: path "a.b", text "b" and
    // keyword "a.b.c" give from 2 and "b.c". It is clamped at 0 when the text is longer than the
    // path.
    const size_t from = groupPath.size() >= groupText.size() ? groupPath.size() - groupText.size() : 0;
    for (const std::string& keyword : keywords) {
        // Below accepts every keyword for an empty path, so the explicit check makes an empty path
        // flatten to nothing.
        if (!filter.Passes(keyword) || !Below(keyword, groupPath) || groupPath.empty())
            continue;
        std::string text = keyword.substr(from);
        if (!Contains(parentChildren, text) && !Contains(texts, text))
            texts.push_back(std::move(text));
    }
    return texts;
}

Regrouping RegroupKeyword(const KeywordList& siblings, int index)
{
    Regrouping result;
    // An index out of range answers an empty group, nothing removed, place 0.
    if (index < 0 || size_t(index) >= siblings.size())
        return result;
    const std::string& text = siblings[size_t(index)];
    result.group = text.substr(0, text.find('.'));
    const std::string prefix = result.group + ".";
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].starts_with(prefix))
            result.removed.push_back(int(i));
    // No removed sibling lies before the first one, so its index is still the place after removal.
    // ["a","a.x","k","a.y"] at index 1 give group a, removed 1 and 3, place 1, and reuse because
    // "a" stands before.
    result.place = result.removed.empty() ? index : result.removed.front();
    result.reuse = result.place > 0 && siblings[size_t(result.place - 1)] == result.group;
    return result;
}

std::optional<std::string> MergedFunction(std::string_view current, std::string_view keyword)
{
    const std::string value(current);
    if (a_FindItem(value.c_str(), ',', std::string(keyword).c_str()))
        return std::nullopt;
    // A value that is empty or a single space counts as none, so "f1" plus "f2" gives "f1,f2", but
    // " " plus "f2" gives "f2".
    if (value.empty() || value == " ")
        return std::string(keyword);
    return value + "," + std::string(keyword);
}

std::string ObjectConnectionName(std::string_view objectPath, std::string_view displayName, std::string_view rowText)
{
    std::string name(objectPath);
    if (!displayName.empty() && rowText.starts_with(displayName))
        name += rowText.substr(displayName.size());
    else
        name += FromFirstDot(rowText);
    return name;
}

std::string ListConnectionName(std::string_view objectPath, std::string_view rowText)
{
    return std::string(objectPath) + std::string(FromFirstDot(rowText));
}

KeywordList AddConnection(KeywordList names, const std::string& name)
{
    if (!Contains(names, name))
        names.push_back(name);
    return names;
}

DropTarget ClassifyDrop(DropKind kind, bool objectWindow, std::string_view windowText)
{
    // An object window wins over any text. "Functions" must match exactly, while "Connections" is
    // a prefix so numbered windows qualify. A tree keyword over a Connections window gives
    // Nothing.
    if (objectWindow)
        return DropTarget::ObjectWindow;
    if (kind == DropKind::TreeKeyword && windowText == FUNCTIONS_TEXT)
        return DropTarget::FunctionsWindow;
    if (kind == DropKind::ListRows && windowText.starts_with(CONNECTIONS_TEXT))
        return DropTarget::ConnectionsWindow;
    return DropTarget::Nothing;
}

std::string ConnectionsSuffix(std::string_view windowText)
{
    return windowText.starts_with(CONNECTIONS_TEXT) ? std::string(windowText.substr(CONNECTIONS_TEXT.size()))
                                                    : std::string();
}

}  // namespace ParameterDialogRules
