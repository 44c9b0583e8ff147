#pragma once
// The text that copied objects travel in: their definition lines, moved so that the group's top
// left corner is (0, 0). Pasting the text runs the lines at the paste point. Pure text work, no
// widgets; lines have no length limit.

#include <QStringView>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace clipboardtext {

// One definition line moved by (-left, -top): the placing keywords (`control`, `mfccontrol`,
// `importtemplate`, `bitmap`, `textbox`, without an object path) are written anew; `layer`
// lines, with or without a path, give nothing; any other line, or a placing line whose value
// does not give all its fields, stays as it is.
std::optional<std::string> RewriteLine(const std::string& line, int left, int top);

// Every line rewritten, each ending in CR LF.
std::string RewriteLines(const std::vector<std::string>& lines, int left, int top);

// The lines of a text: split at LF, a CR before the LF dropped, no empty piece after a last LF.
// ForEachLine cuts them in place (the text is changed) and hands each on whole.
void ForEachLine(std::string& text, const std::function<void(const char* line)>& visit);
std::vector<std::string> SplitLines(std::string_view text);
// The same lines of a text as the clipboard holds it, handed on as views into it: nothing is copied.
void ForEachLine(QStringView text, const std::function<void(QStringView line)>& visit);

}  // namespace clipboardtext
