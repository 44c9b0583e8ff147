// The wall station's configuration lines, as a project brings them and the console sets them:
// each line goes to the configuration model (two front units in place, as the station's slots
// line leaves them); every control listed must stand in the grid and every control of the grid
// must be listed. The model then writes its lines, and they are read into a second model, which
// must hold all that the first held: each cell's control with its values and names, and the labels.
#include "CVexoManager.h"
#include "FakeVexoStation.h"
#include "FuzzSupport.h"
#include "VexoGridCheck.h"
#include "basalt.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

void AddUnits(CVexoManager& model)
{
    model.AddFrontUnit(1);
    model.SetUnitType(1, "Vexo-4");
    model.AddFrontUnit(3);
    model.SetUnitType(3, "Vexo-6");
}

// A line "keyword=value" or "name*keyword=value" as the station hands it on: its keyword and its
// value, the line ending at its first CR or LF.
void Load(CVexoManager& model, const std::string& line)
{
    std::string keyword, value;
    a_GetKeyword(line.c_str(), keyword);
    a_GetParameter(line.c_str(), value);
    model.LoadLine(keyword, value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    FakeVexoStation station;
    CVexoManager model(&station);
    AddUnits(model);
    for (const std::string& line : fuzz::Lines(fuzz::Text(data, size)))
        Load(model, line);
    if (FirstInconsistentSlot(model) != 0)
        abort();

    std::ostringstream saved;
    model.SaveLines(saved, "Vexo_1");
    CVexoManager loaded(&station);
    AddUnits(loaded);
    for (const std::string& line : fuzz::Lines(saved.str()))
        Load(loaded, line);
    if (FirstInconsistentSlot(loaded) != 0)
        abort();
    for (int slot = 1; slot <= VEXO_SLOTS; ++slot)
        if (Contents(loaded, slot) != Contents(model, slot)) {
            fprintf(stderr, "slot %d held:\n%s\nloaded from its lines:\n%s\nsaved:\n%s\n", slot,
                    Contents(model, slot).c_str(), Contents(loaded, slot).c_str(), saved.str().c_str());
            abort();
        }
    return 0;
}
