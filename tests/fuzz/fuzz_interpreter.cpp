// The interpreter object's keyword lines (requests, results, functions, connections) and its
// configuration file "interpreter.pn", which arrives with projects: the lines go to the object
// one by one, its own file is written, then the input is read as that file by a start of the
// worker, which is stopped again at once. Two objects with parameters stand beside it.
#include "FuzzSupport.h"
#include "test_interpreter_objects.h"

#include <algorithm>
#include <cctype>

namespace {

// "run" and "destroy" start the worker and delete the object; the target does both itself.
bool IsLifeKeyword(const std::string& line)
{
    std::string keyword = line.substr(0, line.find('='));
    std::transform(keyword.begin(), keyword.end(), keyword.begin(), [](unsigned char c) { return std::tolower(c); });
    return keyword.find("run") != std::string::npos || keyword.find("destroy") != std::string::npos;
}

long Line(CInterpreter* interpreter, const std::string& line)
{
    return interpreter->OnLoad(0, reinterpret_cast<long>(line.c_str()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    CDocumentHost root;
    CRootWindow rootWindow{&root, RootWindowProc(root)};
    interpreter_test::ParamWindow amp(&root, "Amp1", {"gain", "mute"});
    interpreter_test::ParamWindow fader(&root, "Fader1", {"level"});
    amp.object.values.emplace("gain", "3");

    auto* interpreter = new CInterpreter;
    interpreter->SetName(CInterpreter::OBJECT_NAME);
    a_AddHostinfo(&root, interpreter);
    interpreter->SetPollInterval(std::chrono::milliseconds(1));

    const std::string text = fuzz::Text(data, size);
    for (const std::string& line : fuzz::Lines(text))
        if (!IsLifeKeyword(line))
            Line(interpreter, line);
    interpreter->OnSave(0, 0);

    fuzz::Folder().write(std::string("Temp/") + CInterpreter::FILE_NAME, text);
    Line(interpreter, "run=1");
    Line(interpreter, "run=0");
    interpreter->Delete();
    fuzz::RunQueued();
    fuzz::EmptySubfolder("Temp");
    return 0;
}
