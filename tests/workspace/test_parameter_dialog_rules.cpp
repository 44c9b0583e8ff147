// The functions dialog's rules: filter, tree expansion, list rows, structure switch, drop lines.

#include "ParameterDialogRules.h"

#include <gtest/gtest.h>

using namespace ParameterDialogRules;

namespace {

// Three keywords share the group eq, two of them also the deeper group band1, and mute stands at
// the top.
const KeywordList kAmp = {"eq.band1.gain", "eq.band1.freq", "eq.bypass", "mute"};

// Renders one expansion level as a string, marking groups with a trailing "/": kAmp at path ""
// gives "eq/ mute".
std::string Children(const KeywordList& keywords, std::string_view path, const KeywordFilter& filter = {})
{
    std::string text;
    for (const TreeChild& child : ExpandChildren(keywords, path, filter))
        text += (text.empty() ? "" : " ") + child.text + (child.group ? "/" : "");
    return text;
}

}  // namespace

// A filter matches a substring anywhere in the keyword, dots included, so "band1.g" passes
// eq.band1.gain. The empty filter passes everything, and without match case, case is ignored.
TEST(ParameterDialogRules, FilterWithAndWithoutMatchCase)
{
    struct Case {
        const char* filter;
        bool matchCase;
        const char* keyword;
        bool passes;
    } cases[] = {
        {"", false, "mute", true},         {"", true, "mute", true},        {"GAIN", false, "eq.band1.gain", true},
        {"GAIN", true, "eq.band1.gain", false}, {"gain", true, "eq.band1.gain", true}, {"band1.g", false, "eq.band1.gain", true},
        {"mute", false, "eq.bypass", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + (c.matchCase ? " (case) " : " ") + c.keyword);
        EXPECT_EQ((KeywordFilter{c.filter, c.matchCase}.Passes(c.keyword)), c.passes);
    }
    // AnyPasses is true when at least one keyword passes: kAmp holds eq.bypass, which only the
    // case-blind BYPASS passes.
    EXPECT_TRUE((KeywordFilter{"BYPASS", false}.AnyPasses(kAmp)));
    EXPECT_FALSE((KeywordFilter{"BYPASS", true}.AnyPasses(kAmp)));
    EXPECT_TRUE(KeywordFilter{}.AnyPasses({"x"}));
}

// Groups come before plain keywords, and groups are ordered by their first keyword: in {mute, a.x,
// solo, b.y, a.z} a precedes b because a.x precedes b.y. Duplicate keywords appear once.
TEST(ParameterDialogRules, ExpansionPutsGroupsFirstInTheOrderOfTheirFirstKeyword)
{
    struct Case {
        KeywordList keywords;
        const char* path;
        KeywordFilter filter;
        const char* children;
    } cases[] = {
        {kAmp, "", {}, "eq/ mute"},
        {kAmp, "eq", {}, "band1/ bypass"},
        {kAmp, "eq.band1", {}, "gain freq"},
        {kAmp, "eq.band1.gain", {}, ""},
        {kAmp, "e", {}, ""},  // a path is matched by whole segments
        {kAmp, "", {"bypass", false}, "eq/"},
        {kAmp, "eq", {"GAIN", false}, "band1/"},
        {{"mute", "a.x", "solo", "b.y", "a.z"}, "", {}, "a/ b/ mute solo"},
        {{"mute", "mute", ".x", "y."}, "", {}, "/ y/ mute"},  // empty rests are no keywords
        {{"eq", "eq.gain", "solo", "mute.x"}, "", {}, "eq/ mute/ solo"},  // a keyword that turns group counts as one
    };
    // The filter is applied to the whole keyword, not the shown rest, so at "" the filter bypass
    // keeps only eq/.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Children(c.keywords, c.path, c.filter), c.children);
    }
}

// A keyword matches when the text equals its last whole segments. The row is the object followed
// by what remains: eq.band1.gain with band1.gain gives Amp1.eq, and gain with gain gives Amp1
// alone.
TEST(ParameterDialogRules, ListRowsMatchWholeTrailingSegments)
{
    struct Case {
        const char* keyword;
        const char* text;
        bool matches;
        const char* row;
    } cases[] = {
        {"eq.band1.gain", "gain", true, "Amp1.eq.band1"},
        {"gain", "gain", true, "Amp1"},
        {"eq.band1.gain", "band1.gain", true, "Amp1.eq"},
        {"eq.band1.again", "gain", false, ""},
        {"gain.eq", "gain", false, ""},
        {"xgain", "gain", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " / " + c.text);
        EXPECT_EQ(ListMatches(c.keyword, c.text), c.matches);
        if (c.matches) {
            EXPECT_EQ(RowText("Amp1", c.keyword, c.text), c.row);
        }
    }
    EXPECT_EQ(JoinPath({"Amp1", "eq", "band1"}), "Amp1.eq.band1");
    EXPECT_EQ(JoinPath({}), "");
}

// The second argument decides for SelectedObject and the third for SameClass, while AllObjects
// takes any object.
TEST(ParameterDialogRules, ScopesChooseTheObjects)
{
    EXPECT_TRUE(InScope(Scope::SelectedObject, true, true));
    EXPECT_FALSE(InScope(Scope::SelectedObject, false, true));
    EXPECT_TRUE(InScope(Scope::SameClass, false, true));
    EXPECT_FALSE(InScope(Scope::SameClass, true, false));
    EXPECT_TRUE(InScope(Scope::AllObjects, false, false));
}

// Each rest under eq.band1 is prefixed with band1 and deeper rests stay whole. eq.band10 is
// skipped, and so is whatever the parent already has or the filter rejects.
TEST(ParameterDialogRules, FlattenBand1LeavesBand10AndGroupsBack)
{
    const KeywordList keywords = {"eq.band1.gain", "eq.band10.gain", "eq.band1.freq", "eq.bypass", "eq.band1.q.x"};
    EXPECT_EQ(FlattenGroup(keywords, "eq.band1", "band1", {}, {"band10", "bypass"}),
              (KeywordList{"band1.gain", "band1.freq", "band1.q.x"}));
    EXPECT_EQ(FlattenGroup(keywords, "eq.band1", "band1", {"freq", false}, {}), (KeywordList{"band1.freq"}));
    EXPECT_EQ(FlattenGroup(keywords, "eq.band1", "band1", {}, {"band1.gain"}),
              (KeywordList{"band1.freq", "band1.q.x"})) << "what the parent has is not added again";
    EXPECT_EQ(FlattenGroup({"eq.gain", "mute"}, "eq", "eq", {}, {"mute"}), (KeywordList{"eq.gain"}));

    // RegroupKeyword takes the chosen sibling's part before its first dot as the group and removes
    // every sibling starting with it and a dot. The group is placed at the first removed index,
    // and reuse is set when a sibling with the bare group name already exists, as band1 at index 0
    // in the second case.
    struct Case {
        KeywordList siblings;
        int index;
        std::vector<int> removed;
        int place;
        bool reuse;
    } cases[] = {
        {{"band10", "band1.gain", "band1.freq", "bypass"}, 2, {1, 2}, 1, false},
        {{"band1", "band1.gain", "bypass", "band1.freq"}, 3, {1, 3}, 1, true},
        {{"band1.gain"}, 0, {0}, 0, false},
    };
    for (const Case& c : cases) {
        const Regrouping regroup = RegroupKeyword(c.siblings, c.index);
        // In every case the group is band1, the first five characters of the chosen sibling.
        EXPECT_EQ(regroup.group, c.siblings[size_t(c.index)].substr(0, 5));
        EXPECT_EQ(regroup.removed, c.removed);
        EXPECT_EQ(regroup.place, c.place);
        EXPECT_EQ(regroup.reuse, c.reuse);
    }
}

// One blank or nothing counts as no function, so the keyword stands alone; two blanks do not. A
// keyword already present as a whole comma item gives nullopt, meaning nothing to send, and
// "again" does not hold gain as an item.
TEST(ParameterDialogRules, FunctionMergeRule)
{
    struct Case {
        const char* current;
        const char* keyword;
        std::optional<std::string> merged;
    } cases[] = {
        {" ", "gain", "gain"},
        {"", "gain", "gain"},
        {"mute", "gain", "mute,gain"},
        {"mute,gain", "gain", std::nullopt},
        {"gain", "gain", std::nullopt},
        {"again", "gain", "again,gain"},
        {"  ", "gain", "  ,gain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.current + "' + " + c.keyword);
        EXPECT_EQ(MergedFunction(c.current, c.keyword), c.merged);
    }
}

// ObjectConnectionName swaps a leading display name followed by a dot for the object path, so
// Main.Amp.eq becomes Amp1.eq. ListConnectionName swaps only the first dot segment, so the same
// row becomes Amp1.Amp.eq. A row not starting with the display name stays as it is.
TEST(ParameterDialogRules, ConnectionNames)
{
    struct Case {
        const char* path;
        const char* displayName;
        const char* row;
        const char* objectName;
        const char* listName;
    } cases[] = {
        {"Amp1", "Amp 1", "Amp 1.eq.band1", "Amp1.eq.band1", "Amp1.eq.band1"},
        {"Amp1", "", "Amp1.eq", "Amp1.eq", "Amp1.eq"},
        {"Amp1", "", "Amp1", "Amp1", "Amp1"},
        {"Amp1", "Main.Amp", "Main.Amp.eq", "Amp1.eq", "Amp1.Amp.eq"},
        {"Amp1", "Other", "Amp1.eq", "Amp1.eq", "Amp1.eq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(ObjectConnectionName(c.path, c.displayName, c.row), c.objectName);
        EXPECT_EQ(ListConnectionName(c.path, c.row), c.listName);
    }
    // A name is appended only when the list does not hold it yet.
    EXPECT_EQ(AddConnection({"a", "b"}, "c"), (KeywordList{"a", "b", "c"}));
    EXPECT_EQ(AddConnection({"a", "b"}, "a"), (KeywordList{"a", "b"}));
    EXPECT_EQ(AddConnection({}, "a"), (KeywordList{"a"}));
}

// Object windows take either kind. A keyword goes only to a window titled exactly Functions, and
// rows only to titles starting with Connections, case counting, followed by any suffix, which
// ConnectionsSuffix returns.
TEST(ParameterDialogRules, DropTargets)
{
    struct Case {
        DropKind kind;
        bool object;
        const char* text;
        DropTarget target;
    } cases[] = {
        {DropKind::TreeKeyword, true, "Functions", DropTarget::ObjectWindow},
        {DropKind::TreeKeyword, false, "Functions", DropTarget::FunctionsWindow},
        {DropKind::TreeKeyword, false, "Functions1", DropTarget::Nothing},
        {DropKind::TreeKeyword, false, "Connections", DropTarget::Nothing},
        {DropKind::ListRows, false, "Connections", DropTarget::ConnectionsWindow},
        {DropKind::ListRows, false, "Connections12", DropTarget::ConnectionsWindow},
        {DropKind::ListRows, false, "Functions", DropTarget::Nothing},
        {DropKind::ListRows, false, "connections", DropTarget::Nothing},
        {DropKind::ListRows, true, "", DropTarget::ObjectWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ClassifyDrop(c.kind, c.object, c.text), c.target);
    }
    EXPECT_EQ(ConnectionsSuffix("Connections1"), "1");
    EXPECT_EQ(ConnectionsSuffix("Connections"), "");
}
