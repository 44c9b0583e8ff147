// The bytes a console client sends: the line editor turns them into lines, and each line runs as
// a console command against a small object tree, with the session's state carried from line to
// line as a connection carries it.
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

    TelnetSessionState state;
    TelnetLineEditor editor;
    editor.Feed(reinterpret_cast<const char*>(data), size, [&](const std::string& line, bool overlong) {
        if (line.size() > TelnetLineEditor::LINE_LIMIT)
            abort();
        if (overlong)
            return;
        const std::string reply = TelnetCommand(&tree.root, line, state);
        if (reply.size() < 2 || reply.compare(reply.size() - 2, 2, "\r\n") != 0)
            abort();
        for (const std::string* field : {&state.host, &state.object, &state.keyword})
            if (field->size() > TelnetSessionState::FIELD_LIMIT)
                abort();
    });
    if (editor.Pending().size() > TelnetLineEditor::LINE_LIMIT)
        abort();
    return 0;
}
