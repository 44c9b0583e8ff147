// The lines of the control library's controls, through the loaded module as the program loads
// it: "control=" lines make controls on a page (the seeds make one of each class), and
// "Name*keyword=value" lines go to them, with the load code of a project file. Lines that name
// a place outside the program folder are left out; the controls go with their windows.
#include "ControlPage.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    fuzz::LoadControlLibrary();
    PageRoot root;
    root.SetName("doc");
    PageWindow window(&root);
    root.m_hWnd = &window;
    for (const std::string& line : fuzz::Lines(fuzz::Text(data, size)))
        if (fuzz::StaysInProgramFolder(line))
            root.OnLoad(1, reinterpret_cast<long>(line.c_str()));
    fuzz::RunQueued();
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    fuzz::RunQueued();
    return 0;
}
