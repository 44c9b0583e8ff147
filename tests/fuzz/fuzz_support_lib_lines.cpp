// The lines of the control library's controls, through the loaded module as the program loads
// it: "control=" lines make controls on a page (the seeds make one of each class), and
// "Name*keyword=value" lines go to them, with the load code of a project file. Lines that name
// a place outside the program folder are left out.
#include "ControlLibraryPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ControlLibraryPage page;
    for (const std::string& line : fuzz::Lines(fuzz::Text(data, size)))
        if (fuzz::StaysInProgramFolder(line))
            page.Load(line);
    return 0;
}
