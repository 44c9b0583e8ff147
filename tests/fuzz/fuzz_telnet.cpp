// The bytes a console client sends: the line editor turns them into lines, and each line runs as
// a console command against a small object tree, with the session's state carried from line to
// line as a connection carries it. The input's part after a line "#run.pn" is a file of lines
// that its lines can run (`doc*file=` and the like, fuzz::RUN_FILE): no line runs it more often
// than one line may run files, and a line of the harness's own then runs it once, to its last
// line. Lines that name a place outside the program folder or the counter are left out.
#include "CLineFileRun.h"
#include "FuzzSupport.h"
#include "TelnetCommand.h"
#include "TelnetLineEditor.h"
#include "TelnetTestSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    telnettest::ConsoleTree tree;
    tree.Add("Fader1").values["gain"] = "3";
    tree.Add("Page1");
    tree.Add("Page1*Knob1", "Page1").values["pan"] = "0";

    const std::string text = fuzz::Text(data, size);
    const std::string_view input = fuzz::WriteRunFile(text);
    tree.root.LoadLine(fuzz::COUNTER_LINE);
    TelnetSessionState state;
    TelnetLineEditor editor;
    editor.Feed(input.data(), input.size(), [&](const std::string& line, bool overlong) {
        if (line.size() > TelnetLineEditor::LINE_LIMIT)
            abort();
        if (overlong || (line != ".." && !fuzz::MayRun(line)))
            return;
        const size_t before = fuzz::CountedRuns();
        const std::string reply = TelnetCommand(&tree.root, line, state);
        if (fuzz::CountedRuns() > before + 2 * CLineFileRun::RUN_LIMIT)
            abort();
        if (reply.size() < 2 || reply.compare(reply.size() - 2, 2, "\r\n") != 0)
            abort();
        for (const std::string* field : {&state.host, &state.object, &state.keyword})
            if (field->size() > TelnetSessionState::FIELD_LIMIT)
                abort();
    });
    if (editor.Pending().size() > TelnetLineEditor::LINE_LIMIT)
        abort();
    fuzz::WriteRunFile(text);
    tree.root.LoadLine(fuzz::COUNTER_LINE);
    TelnetSessionState fresh;
    TelnetCommand(&tree.root, std::string("doc*file=") + fuzz::RUN_FILE, fresh);
    if (!fuzz::RanOnceToItsEnd())
        abort();
    fuzz::EmptySubfolder("Temp");
    return 0;
}
