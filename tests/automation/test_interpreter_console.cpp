// The interpreter set through the console by a user: only the rows the rules give him change it,
// whatever keyword a line names. Row 0 answers result names; it runs for no keyword of a set.
#include "CKeywordTable.h"
#include "ConsoleSetWalk.h"
#include "test_interpreter_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace consolewalk;

class InterpreterConsole : public interpreter_test::InterpreterFixture {
protected:
    // Its requests, results and pending lists, and whether it is still in the tree.
    std::string Shown()
    {
        if (a_FindHostinfo(&root, CInterpreter::OBJECT_NAME) != interpreter)
            return "gone";
        std::lock_guard<std::recursive_mutex> lock(interpreter->GetLock());
        std::string text;
        for (const auto& request : interpreter->GetRequests())
            text += request ? request->objectName + "*" + request->keyword + ";" : ";";
        for (const CInterpreterResult& result : interpreter->GetResults())
            text += result.name + "," + result.expression + "," + result.target + ";";
        for (const CStringList* list : {&interpreter->GetPendingFunctions(), &interpreter->GetPendingConnections()})
            text += "|" + a_BuildString(*list);
        return text;
    }

    ThreeLayers project;
};

// The interpreter is on no layer, so a user does not reach it; here it is put on his, so that
// every row is tried. "1" is left out of the values: it makes "destroy" delete the object.
TEST_F(InterpreterConsole, UserChangesOnlyTheRowsTheRulesGiveHim)
{
    interpreter->m_dwLayers = USER.layers;
    auto amp = MakeObject("Amp1", {"gain"});
    std::vector<std::string> rows;
    for (int row = 0; row < CInterpreter::Keywords().Count(); ++row)
        rows.push_back(CInterpreter::Keywords().Row(row).keyword);
    rows.push_back("sum");  // a result name: the find names it beside the table's rows
    Line("result=1,\"sum\",in1+1,Amp1*gain");
    const std::vector<std::string> values = {"gain", "2,Amp1*gain", "Amp1"};
    const auto shown = [&] { return Shown(); };
    const auto changes = Changes(&root, project, USER, CInterpreter::OBJECT_NAME, rows, values, shown);
    EXPECT_EQ(Forbidden(changes, rows, false), std::vector<std::string>{});
    EXPECT_NE(changes, std::vector<std::string>{}) << "rows the rules give him change it";
    EXPECT_NE(Changes(&root, project, ADMINISTRATOR, CInterpreter::OBJECT_NAME, {"function"}, {"gain"}, shown),
              std::vector<std::string>{});
}

}  // namespace
