#pragma once
// The label page of a wall station: the installation's template with the button labels of the
// station's front units in place of its marker line, written as "<station>.html" beside the
// template and opened with the desktop's program for HTML pages.

#include <memory>
#include <string>
#include <string_view>

class CCommandRunner;
class CVexoManager;

class CVexoLabelPage {
public:
    // Folder of template and pages, below the program folder.
    static constexpr const char* FOLDER = "Tools\\Vexo Label Generator";
    static constexpr const char* TEMPLATE = "vexo_labeling.tmpl";
    static constexpr const char* MARKER = "###CONTENT###";

    // Writes the page of the station and asks for it to be opened; false when no page was
    // written (a name that is no plain file name, no template or one that is no plain file or is
    // larger than the bound of text, an unwritable folder). An earlier page stays whole until the
    // new one is complete.
    static bool Print(const CVexoManager& model, const std::string& station);

    // The blocks that stand for the marker: one per front unit with a type.
    static std::string Blocks(const CVexoManager& model);
    // A name that can stand as a file name on its own.
    static bool IsPlainName(std::string_view name);
    static std::string Escaped(std::string_view text);

    // Replaces the launcher that opens pages (tests); null restores the system's.
    static void SetRunner(std::shared_ptr<CCommandRunner> runner);
};
