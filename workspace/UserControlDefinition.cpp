/*
 * Turns a saved group of objects into a user control definition without any window. The rectangle
 * helpers size the panel. DefinitionText writes the panel line and the background picture line,
 * then passes each object line through ChildLine, which rewrites control positions and connection
 * targets. The panel's top-left corner is the origin that child controls are moved against.
 * CheckName decides whether a name may be used at all.
 */
#include "UserControlDefinition.h"

#include "basalt.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

namespace usercontrol {

namespace {

// OR'ed into each moved control's style, so for example 0x40000000 becomes 0x50000000.
constexpr uint32_t WS_VISIBLE_BIT = 0x10000000;

// "<definition up to the name's closing quote> 0x<style> x,y,wxh"; unchanged when the text after
// the last quote does not read as style and rectangle.
std::string MoveControl(const std::string& line, POINT origin)
{
    const size_t quote = line.rfind('"');
    if (quote == std::string::npos)
        return line;
    unsigned style = 0;
    int x = 0, y = 0, width = 0, height = 0;
    // All five fields must read. Example: 'control=0x1 BUTTON "OK" 0x40000000 120,80,60x20' with
    // origin (100,50) becomes '... "OK" 0x50000000 20,30,60x20'.
    if (sscanf(line.c_str() + quote + 1, "%x %d,%d,%dx%d", &style, &x, &y, &width, &height) != 5)
        return line;
    char rest[96];
    snprintf(rest, sizeof rest, " 0x%08x %d,%d,%dx%d", style | WS_VISIBLE_BIT, x - origin.x, y - origin.y, width,
             height);
    // Anything after the rectangle is dropped, and only x and y move; width and height are copied
    // as they are.
    return line.substr(0, quote + 1) + rest;
}

std::string MapConnections(const std::string& line, const GROUPTEST& inGroup)
{
    std::string value;
    a_GetParameter(line.c_str(), value);
    const size_t equals = line.find('=');
    // The prefix up to the last '*' before '=' is kept, so "a*b*connection=..." keeps "a*b*"; a
    // line without '*' starts again at "connection=".
    const size_t keyword = line.rfind('*', equals);
    std::string mapped = keyword == std::string::npos ? std::string() : line.substr(0, keyword + 1);
    mapped += "connection=";
    bool first = true;
    for (const std::string& target : a_SplitString(value.c_str(), ',')) {
        if (!first)
            mapped += ',';
        first = false;
        // With no inGroup test, or for a target outside the group, the target becomes "%c"; for
        // example "x,y" with only x in the group gives "%n*x,%c".
        mapped += inGroup && inGroup(target) ? "%n*" + target : std::string("%c");
    }
    return mapped;
}

}  // namespace

bool IsEmptyRect(const RECT& rect)
{
    // Rectangles of zero width or zero height count as empty, and so do inverted ones.
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

void AddRect(RECT& into, const RECT& rect)
{
    if (IsEmptyRect(rect))
        return;
    // An empty accumulator is replaced rather than merged, so starting from a zero RECT does not
    // pull the union out to (0,0).
    if (IsEmptyRect(into)) {
        into = rect;
        return;
    }
    into.left = std::min(into.left, rect.left);
    into.top = std::min(into.top, rect.top);
    into.right = std::max(into.right, rect.right);
    into.bottom = std::max(into.bottom, rect.bottom);
}

RECT PanelRect(RECT windowed, RECT drawn)
{
    // If both are empty, the panel is still built from the empty rectangle, with each edge moved
    // one pixel outward; all zeros give {-1,-1,1,1}.
    if (IsEmptyRect(windowed))
        windowed = drawn;
    if (IsEmptyRect(drawn))
        drawn = windowed;
    RECT panel = drawn;
    // Example: windowed {10,10,50,50} and drawn {0,20,40,60} give {0,9,51,60}. The left and bottom
    // edges already lie outside, and the top and right edges are pushed out.
    if (panel.left >= windowed.left)
        panel.left = windowed.left - 1;
    if (panel.top >= windowed.top)
        panel.top = windowed.top - 1;
    if (panel.right <= windowed.right)
        panel.right = windowed.right + 1;
    if (panel.bottom <= windowed.bottom)
        panel.bottom = windowed.bottom + 1;
    return panel;
}

std::string ChildLine(const std::string& line, POINT origin, const GROUPTEST& inGroup)
{
    std::string keyword;
    a_GetKeyword(line.c_str(), keyword);
    // Keywords match without regard to case; other lines only get the prefix.
    if (strcasecmp(keyword.c_str(), "control") == 0)
        return "%n*" + MoveControl(line, origin);
    if (strcasecmp(keyword.c_str(), "connection") == 0)
        return "%n*" + MapConnections(line, inGroup);
    return "%n*" + line;
}

std::string PictureName(const std::string& name)
{
    return ".\\User Controls\\" + name + "\\" + name + "bkgnd.png";
}

std::string DefinitionText(const std::string& name, const RECT& panel, const std::string& objectLines,
                           const GROUPTEST& inGroup)
{
    char head[128];
    // "%%n" writes a literal "%n" for the panel's name; the panel sits at 0,0 with the width and
    // height of `panel`.
    snprintf(head, sizeof head, "control=0x00000000 PANEL \"%%n\" 0x84000000 0,0,%dx%d\r\n", panel.right - panel.left,
             panel.bottom - panel.top);
    std::string text = head;
    text += "%n*bitmap=" + PictureName(name) + "\r\n";
    // The panel's top-left corner is the origin, so child controls end up at positions relative to
    // the panel.
    const POINT origin{panel.left, panel.top};
    size_t start = 0;
    while (start < objectLines.size()) {
        size_t end = objectLines.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = objectLines.size();
        if (end > start)
            text += ChildLine(objectLines.substr(start, end - start), origin, inGroup) + "\r\n";
        // Skipping one separator at a time turns CR LF into an empty piece, which the end > start
        // test drops.
        start = end + 1;
    }
    return text;
}

std::string CheckName(const std::string& name)
{
    if (name.empty())
        return "Please specify a filename!";
    // Bytes below 0x20 and DEL count as control characters; bytes from 0x80 up pass.
    const bool control = std::any_of(name.begin(), name.end(), [](char c) { return uint8_t(c) < 0x20 || c == 0x7f; });
    // The name becomes a folder, a file title and the first part of object names and paths.
    if (control || name.find("..") != std::string::npos || name.find_first_of("\\/:<>\"|?*=%,") != std::string::npos ||
        name.back() == '.' || name.back() == ' ')
        return "\"" + name +
               "\" can not name a User Control!\nLeave out \\ / : * ? \" < > | = % , and \"..\", "
               "and end the name with neither a dot nor a blank.";
    return {};
}

}  // namespace usercontrol
