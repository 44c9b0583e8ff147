// Figures of the wall-panel configuration lines: 250 stations with full configurations (three
// front units, every row used) saved and loaded again, in lines per second, beside the bound: the
// same lines written from plain strings, and read back by splitting them by hand into plain
// per-station lists. Each is the first run in a fresh process.
#include "BenchSupport.h"
#include "CVexoManager.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int STATIONS = 250;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void AddUnits(CVexoManager& model)
{
    const char* types[] = {"Vexo-4", "Vexo-6", "Vexo-4"};
    for (int slot = 1; slot <= VEXO_SLOTS; ++slot) {
        model.AddFrontUnit(slot);
        model.SetUnitType(slot, types[slot - 1]);
    }
}

// Every row of every unit holds a control, with names and labels.
void BuildFull(CVexoManager& model)
{
    AddUnits(model);
    for (int slot = 1; slot <= VEXO_SLOTS; ++slot) {
        model.AddFunctions(model.PlaceControl(slot, 1, VexoControlType::SBC, 0), "Hall Gain,Hall Mute");
        model.AddConnections(model.PlaceControl(slot, 2, VexoControlType::PBC, 0), "Matrix_1");
        model.PlaceControl(slot, 3, VexoControlType::RBC, 0);
        model.PlaceControl(slot, 5, VexoControlType::UDMC, 0);
        model.PlaceControl(slot, 6, VexoControlType::ABC, 0);
        model.PlaceControl(slot, 7, VexoControlType::IRBC, 0);
        for (int n = 1; n <= VEXO_LABELS; ++n)
            model.SetLabel(slot, n, "Button " + std::to_string(n));
    }
}

std::string SaveAll(const std::vector<std::unique_ptr<CVexoManager>>& models)
{
    std::ostringstream out;
    for (size_t i = 0; i < models.size(); ++i)
        models[i]->SaveLines(out, "Vexo_" + std::to_string(i + 1));
    return out.str();
}

// Calls `line(station, keyword, value)` for every line "Vexo_<n>*keyword=value" of `text`
// (station n-1); the number of lines.
template <typename Line>
size_t ForEachLine(const std::string& text, Line line)
{
    size_t lines = 0;
    for (size_t at = 0; at < text.size(); ++lines) {
        const size_t end = text.find("\r\n", at);
        const std::string_view view(text.data() + at, end - at);
        at = end + 2;
        const size_t star = view.find('*');
        const size_t equals = view.find('=', star);
        line(size_t(std::atoi(view.data() + 5)) - 1, view.substr(star + 1, equals - star - 1), view.substr(equals + 1));
    }
    return lines;
}

// Hands every line to the model it names.
size_t LoadAll(std::vector<std::unique_ptr<CVexoManager>>& models, const std::string& text)
{
    return ForEachLine(text, [&](size_t station, std::string_view keyword, std::string_view value) {
        models[station]->LoadLine(keyword, value);
    });
}

std::vector<std::unique_ptr<CVexoManager>> Stations(bool full)
{
    std::vector<std::unique_ptr<CVexoManager>> models;
    for (int i = 0; i < STATIONS; ++i) {
        models.push_back(std::make_unique<CVexoManager>());
        full ? BuildFull(*models.back()) : AddUnits(*models.back());
    }
    return models;
}

struct Setting {
    std::string keyword, value;
};

// The saved lines split by hand into each station's plain list of settings.
std::vector<std::vector<Setting>> SplitByHand(const std::string& text)
{
    std::vector<std::vector<Setting>> stations(STATIONS);
    ForEachLine(text, [&](size_t station, std::string_view keyword, std::string_view value) {
        stations[station].push_back({std::string(keyword), std::string(value)});
    });
    return stations;
}

std::string ReadText(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void ReportRate(size_t lines, Clock::time_point start)
{
    ReportFigure("rate", double(lines) / Seconds(start));
}

size_t CountLines(const std::string& text)
{
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

// One measurement in this (fresh) process; the saved text is in `file`.
int MeasureOne(const std::string& what, const std::string& file)
{
    if (what == "save") {
        const auto models = Stations(true);
        const auto start = Clock::now();
        const std::string text = SaveAll(models);
        ReportRate(CountLines(text), start);
        std::ofstream(file, std::ios::binary) << text;
        return 0;
    }
    const std::string text = ReadText(file);
    if (what == "load") {
        auto fresh = Stations(false);
        const auto start = Clock::now();
        const size_t lines = LoadAll(fresh, text);
        ReportRate(lines, start);
        return SaveAll(fresh) == text ? 0 : 1;
    }
    if (what == "bareload") {
        const auto start = Clock::now();
        const auto stations = SplitByHand(text);
        size_t lines = 0;
        for (const auto& station : stations)
            lines += station.size();
        ReportRate(lines, start);
        return 0;
    }
    // The bare save: the same lines written from plain strings.
    const auto stations = SplitByHand(text);
    const auto start = Clock::now();
    std::ostringstream out;
    for (size_t i = 0; i < stations.size(); ++i) {
        const std::string name = "Vexo_" + std::to_string(i + 1);
        for (const Setting& setting : stations[i])
            out << name << '*' << setting.keyword << '=' << setting.value << "\r\n";
    }
    const std::string written = out.str();
    ReportRate(CountLines(written), start);
    return written == text ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> rest;
    const std::string what = MeasureArgument(argc, argv, &rest);
    if (!what.empty() && !rest.empty())
        return MeasureOne(what, rest[0]);

    char file[] = "/tmp/kelonet-bench-vexo-XXXXXX";
    const int fd = mkstemp(file);
    if (fd < 0)
        return 1;
    close(fd);
    PrintMachineLoad();
    // Save first in every round: it writes the text the loads read.
    const auto runs = RunInTurns({{"save", {file}}, {"baresave", {file}}, {"load", {file}}, {"bareload", {file}}});
    std::remove(file);
    if (runs.empty()) {
        fprintf(stderr, "the lines read back differ or a run failed\n");
        return 1;
    }
    printf("%d stations, each figure the first run in a fresh process:\n", STATIONS);
    PrintTurns();
    printf("  save %s lines/s\n  bound (the same lines written from plain strings) %s lines/s\n  ratio %s\n",
           SpreadOf(runs[0], "rate").Text("%.0f").c_str(), SpreadOf(runs[1], "rate").Text("%.0f").c_str(),
           RatioOf(runs[0], runs[1], "rate").Text().c_str());
    printf("  load %s lines/s\n  bound (split by hand into plain lists) %s lines/s\n  ratio %s\n",
           SpreadOf(runs[2], "rate").Text("%.0f").c_str(), SpreadOf(runs[3], "rate").Text("%.0f").c_str(),
           RatioOf(runs[2], runs[3], "rate").Text().c_str());
    return 0;
}
