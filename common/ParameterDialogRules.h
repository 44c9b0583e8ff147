#pragma once
// The rules of the functions-and-connections dialog, free of widgets: which keywords pass the
// filter, how one object's keywords become a tree of groups and keywords, which objects the list
// shows for a keyword, and the function and connection lines a drop sends.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

using KeywordList = std::vector<std::string>;

namespace ParameterDialogRules {

constexpr size_t FILTER_LIMIT = 127;  // characters of the filter text

struct KeywordFilter {
    std::string text;
    bool matchCase = false;
    // Empty text passes everything; otherwise the text must occur in the keyword.
    bool Passes(const char* keyword) const;
    bool Passes(const std::string& keyword) const { return Passes(keyword.c_str()); }
    bool AnyPasses(const KeywordList& keywords) const;
    // A keyword array as objects answer it, ended by a null entry.
    bool AnyPasses(const char* const* keywords) const;
};

// A child of an expanded item: a group (it gets a placeholder child) or a keyword.
struct TreeChild {
    std::string text;
    bool group = false;
};
// The children of the item at `path` (the dotted texts below the object item; empty for the
// object item itself): groups first, in the order of their first keyword, then keywords in list
// order, each text once.
std::vector<TreeChild> ExpandChildren(const KeywordList& keywords, std::string_view path, const KeywordFilter& filter);

// The path of an item: the texts from below the object item down to the item, joined by '.'.
std::string JoinPath(const std::vector<std::string>& texts);

// The list shows a row for the keyword K of an object when K is the chosen text T or ends in
// ".T". The row text is the object's name, and when K is longer, '.' and K's part before ".T".
bool ListMatches(std::string_view keyword, std::string_view text);
std::string RowText(std::string_view objectName, std::string_view keyword, std::string_view text);

// Which objects the list shows: only the chosen keyword's object, objects of the same window
// class, or all.
enum class Scope { SelectedObject = 1109, SameClass = 1110, AllObjects = 1111 };
bool InScope(Scope scope, bool sameObject, bool sameClass);

// "Function Structure ON/OFF" on the group `groupText` at `groupPath`: the keyword texts that
// replace the group (from the group's own segment on), without those the parent already has.
KeywordList FlattenGroup(const KeywordList& keywords, std::string_view groupPath, std::string_view groupText,
                         const KeywordFilter& filter, const KeywordList& parentChildren);
// ... and back: grouping the dotted keyword at `index` among `siblings` removes every sibling
// that begins with the group's text and '.', and puts the group where the first of them stood.
struct Regrouping {
    std::string group;
    std::vector<int> removed;  // ascending sibling indices
    int place = 0;             // the group's index once they are removed
    bool reuse = false;        // the sibling before that place already is the group
};
Regrouping RegroupKeyword(const KeywordList& siblings, int index);

// The function value a target gets when `keyword` is added to its current value; none when the
// keyword is listed already.
std::optional<std::string> MergedFunction(std::string_view current, std::string_view keyword);

// Connection name of a row dropped on an object window: the object's path followed by the row's
// group part (after the display name when the row begins with it, else from the row's first '.').
std::string ObjectConnectionName(std::string_view objectPath, std::string_view displayName, std::string_view rowText);
// Connection name of a row dropped on a "Connections" window: path and the row from its first '.'.
std::string ListConnectionName(std::string_view objectPath, std::string_view rowText);
// The target's names with `name` added at the end when it is not among them.
KeywordList AddConnection(KeywordList names, const std::string& name);

enum class DropKind { TreeKeyword, ListRows };
enum class DropTarget { Nothing, ObjectWindow, FunctionsWindow, ConnectionsWindow };
// What a window under the cursor is for a drag of that kind.
DropTarget ClassifyDrop(DropKind kind, bool objectWindow, std::string_view windowText);
// The suffix of a "Connections" window's text ("1" for "Connections1").
std::string ConnectionsSuffix(std::string_view windowText);

}  // namespace ParameterDialogRules
