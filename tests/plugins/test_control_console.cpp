// Every class of the library on a page, set through the console by a user: only the rows the
// rules give him change what a control shows, whatever keyword a line names. The classes and their
// tables are the loaded module's own list, so a class added to it is walked without a test of its
// own.
#include "CSupportModule.h"
#include "ConsoleSetWalk.h"
#include "ControlPage.h"

#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace consolewalk;

class ControlConsole : public ControlPage {
protected:
    // What the control writes to a project, its layers, and what reached the page and the target.
    std::string Shown(const char* name)
    {
        std::string target;
        for (const auto& [parameter, value] : targets.front()->values)
            target += parameter + "=" + value + ";";
        return Saved(Window(name), 0) + Saved(Window(name), 1) + "layers " +
               std::to_string(Object(name)->m_dwLayers) + " page " + std::to_string(root.sets.size()) + " target " +
               target;
    }

    ThreeLayers project;
};

TEST_F(ControlConsole, UserChangesOnlyTheRowsTheRulesGiveHim)
{
    auto classesOf =
        LoadedModuleEntry<const CSupportModule::ControlClass* (*)(size_t*)>("KeloSupportLib", "ControlClassesOfModule");
    ASSERT_NE(classesOf, nullptr);
    size_t count = 0;
    const CSupportModule::ControlClass* classes = classesOf(&count);
    AddTarget("Target1");
    for (const CSupportModule::ControlClass& control : std::span(classes, count)) {
        SCOPED_TRACE(control.name);
        const std::string name = std::string(control.name) + "_1";
        Load("control=0x00000000 " + std::string(control.name) + " \"" + name + "\" 0x50000000 10,10,64x64\n");
        ASSERT_NE(Object(name.c_str()), nullptr);
        Object(name.c_str())->m_dwLayers = USER.layers;
        std::vector<std::string> rows;
        for (const CONTROLKEYWORD* row = control.keywords->rows; row->keyword; ++row)
            rows.push_back(row->keyword);
        const auto shown = [&] { return Shown(name.c_str()); };
        const auto changes = Changes(&root, project, USER, name, rows, {"Target1", "1"}, shown);
        EXPECT_EQ(Forbidden(changes, rows, false), std::vector<std::string>{});
        EXPECT_NE(changes, std::vector<std::string>{}) << "the user reaches it";
        EXPECT_NE(Changes(&root, project, ADMINISTRATOR, name, {"layer"}, {"2"}, shown), std::vector<std::string>{});
    }
}

}  // namespace
