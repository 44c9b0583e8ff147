// Figures of the wall-panel configuration lines: 250 stations with full configurations (three
// front units, every row used) saved and loaded again, in lines per second, beside the root's
// plain LoadLine rate to a control measured in the same run (the bound).
#include "CDocumentHost.h"
#include "CRootWindow.h"
#include "CVexoManager.h"
#include "RootLoadLine.h"
#include "basalt.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int STATIONS = 250;
constexpr int ROUNDS = 20;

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

// Hands every line "name*keyword=value" to the model it names (stations are saved in order).
size_t LoadAll(std::vector<std::unique_ptr<CVexoManager>>& models, const std::string& text)
{
    size_t lines = 0, station = 0;
    std::string_view name;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        const std::string_view line(text.data() + at, end - at);
        at = end + 2;
        const size_t star = line.find('*');
        const size_t equals = line.find('=', star);
        if (line.substr(0, star) != name) {
            name = line.substr(0, star);
            station = size_t(std::stoi(std::string(name.substr(5)))) - 1;
        }
        models[station]->LoadLine(line.substr(star + 1, equals - star - 1), line.substr(equals + 1));
        ++lines;
    }
    return lines;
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

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    a_SetUiThread();
    RegisterBenchControl();
    a_SetTraceSink(nullptr);

    double bound = 0;
    {
        CDocumentHost root;
        CRootWindow window(&root);
        bound = RootLoadLineRate(root, 100000);
        root.DestroyObjects();
    }

    const auto models = Stations(true);
    std::string text;
    size_t savedLines = 0;
    auto start = Clock::now();
    for (int round = 0; round < ROUNDS; ++round) {
        text = SaveAll(models);
        savedLines += size_t(std::count(text.begin(), text.end(), '\n'));
    }
    const double saveRate = savedLines / Seconds(start);

    size_t loadedLines = 0;
    double loadSeconds = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        auto fresh = Stations(false);
        start = Clock::now();
        loadedLines += LoadAll(fresh, text);
        loadSeconds += Seconds(start);
        if (round == 0 && SaveAll(fresh) != text)
            fprintf(stderr, "loaded configurations differ from the saved ones\n");
    }
    const double loadRate = loadedLines / loadSeconds;

    printf("%d stations, %zu lines each round: save %.0f lines/s, load %.0f lines/s; bound (the root's LoadLine "
           "to a control): %.0f lines/s; ratio to the bound: save %.2f, load %.2f\n",
           STATIONS, savedLines / ROUNDS, saveRate, loadRate, bound, saveRate / bound, loadRate / bound);
    a_CleanUp();
    return 0;
}
