#include "CVexoLabelPage.h"

#include "CBoundedRead.h"
#include "CCommandRunner.h"
#include "CPartialFile.h"
#include "CVexoManager.h"
#include "PlainFile.h"
#include "basalt.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

namespace {

constexpr size_t TEMPLATE_BLOCK = 64 * 1024;

std::mutex g_runnerMutex;
std::shared_ptr<CCommandRunner> g_runner;

std::shared_ptr<CCommandRunner> Runner()
{
    std::lock_guard<std::mutex> lock(g_runnerMutex);
    if (!g_runner)
        g_runner = CreateCommandRunner();
    return g_runner;
}

const char kFirstButton[] = "<div id='vexo-4_button1' ><input value='%s'></div>\n";
const char kButton[] = "<div id='vexo-4_button2-4' ><input value='%s'></div>\n";
const char kUpDown[] = "<div id='up_down'><img src='updown.gif' height='40px'><div id='up_down_label'>"
                       "<input class='schmalesInput' value='%s'></div></div>\n";

// The format of each row's label line of a unit type; null ends the rows.
struct UnitLayout {
    int type;
    const char* rows[VEXO_ROWS + 1];
};

constexpr UnitLayout kLayouts[] = {
    {VEXO_UNIT_4, {kFirstButton, kButton, kButton, kButton, kUpDown, nullptr}},
    {VEXO_UNIT_6, {kFirstButton, kButton, kButton, kButton, kButton, kButton, nullptr}},
};

// printf's "%s" of the formats above, with a text of any length.
std::string Filled(const char* format, const std::string& text)
{
    const char* at = strstr(format, "%s");
    return std::string(format, at) + text + (at + 2);
}

// The template as it is, line ends included, with the blocks in place of each line that holds the
// marker. A line is looked at only while it is no longer than a line piece: a longer one goes on as
// it is, so that no more than a piece is held whatever the template's lines.
bool WritePage(CBoundedRead& source, FILE* page, const std::string& blocks)
{
    std::string line;      // the line so far, while it may still be looked at
    bool passing = false;  // the line is longer: the rest of it goes on unread
    bool written = true;
    const auto put = [&](std::string_view text) {
        written = written && fwrite(text.data(), 1, text.size(), page) == text.size();
    };
    const auto endLine = [&] {
        put(line.find(CVexoLabelPage::MARKER) != std::string::npos ? blocks : line);
        line.clear();
    };
    std::vector<char> block(TEMPLATE_BLOCK);
    while (const size_t got = source.Read(block.data(), block.size())) {
        std::string_view rest(block.data(), got);
        while (!rest.empty()) {
            const size_t lineFeed = rest.find('\n');
            const bool ends = lineFeed != std::string_view::npos;
            const std::string_view part = rest.substr(0, ends ? lineFeed + 1 : rest.size());
            rest.remove_prefix(part.size());
            if (passing) {
                put(part);
                passing = !ends;
                continue;
            }
            line.append(part);
            if (line.size() - (ends ? 1 : 0) > LINE_PIECE_SIZE) {
                put(line);
                line.clear();
                passing = !ends;
            } else if (ends) {
                endLine();
            }
        }
        if (!written)
            return false;
    }
    if (!source.AtEnd())
        return false;
    if (!line.empty())
        endLine();
    return written;
}

} // namespace

bool CVexoLabelPage::IsPlainName(std::string_view name)
{
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos)
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || strchr("/\\:*?\"<>|", c))
            return false;
    return true;
}

std::string CVexoLabelPage::Escaped(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

std::string CVexoLabelPage::Blocks(const CVexoManager& model)
{
    std::string blocks;
    for (int slot = 1; slot <= VEXO_SLOTS; ++slot) {
        const VexoFrontUnit* unit = model.GetFrontUnit(slot);
        if (!unit || unit->type == VEXO_UNIT_NONE)
            continue;
        blocks += "<div id='vexo_frontUnit_" + std::to_string(slot) + "'><div id='vexo-4-6_cut_border'>\n";
        for (const UnitLayout& layout : kLayouts) {
            if (layout.type != unit->type)
                continue;
            for (int row = 1; row <= VEXO_ROWS && layout.rows[row - 1]; ++row) {
                // Only a row with a control in its first column shows its label.
                const bool used = model.GetControl(slot, row, 0) != nullptr;
                blocks += Filled(layout.rows[row - 1], used ? Escaped(unit->labels[size_t(row - 1)]) : "");
            }
        }
        blocks += "</div></div>\n";
    }
    return blocks;
}

bool CVexoLabelPage::Print(const CVexoManager& model, const std::string& station)
{
    if (!IsPlainName(station)) {
        TRACE("Vexo: no label page for \"%s\", the name is not a plain file name\n", station.c_str());
        return false;
    }
    const std::string folder = a_MakeFullPathName(nullptr, FOLDER);
    const std::string templatePath = folder + "/" + TEMPLATE;
    const std::string pagePath = folder + "/" + station + ".html";

    const UniqueFd source = OpenPlainFile(templatePath.c_str());
    if (!source.IsOpen() || !CBoundedRead::SizeWithinBound(source.Get(), templatePath, CBoundedRead::TEXT_BOUND)) {
        TRACE("Vexo: no label page, the template %s can not be read\n", templatePath.c_str());
        return false;
    }
    CPartialFile page;
    if (!page.Create(folder)) {
        TRACE("Vexo: no label page, %s: %s\n", folder.c_str(), strerror(errno));
        return false;
    }
    if (!page.Stream())
        return false;
    CBoundedRead reading(templatePath, CBoundedRead::TEXT_BOUND, source.Get());
    if (!WritePage(reading, page.Stream(), Blocks(model)) || !page.Commit(pagePath)) {
        TRACE("Vexo: label page %s not written: %s\n", pagePath.c_str(), strerror(errno));
        return false;
    }

    // The page is written; a failed start is the opener's (mostly: xdg-open is not installed).
    CommandRequest request;
    request.argv = {"xdg-open", pagePath};
    const CommandResult result = Runner()->Run(request);
    if (result.status == CommandResult::Status::NotStarted)
        TRACE("Vexo: label page %s is written, but %s can not be started: %s\n", pagePath.c_str(),
              request.argv[0].c_str(), strerror(result.error));
    return true;
}

void CVexoLabelPage::SetRunner(std::shared_ptr<CCommandRunner> runner)
{
    std::lock_guard<std::mutex> lock(g_runnerMutex);
    g_runner = std::move(runner);
}
