// The curve-fit control's data file (one value a line, up to 201 of them), read through the
// loaded control library: a curve-fit control on a page is given the file and fits its values
// on the fit thread, which runs to its end before the control goes.
#include "ControlLibraryPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ControlLibraryPage page;
    fuzz::Folder().write("Data/fuzz.txt", fuzz::Text(data, size));
    page.Load("control=0x00000000 IAPPROXIMATION \"Fit1\" 0x50000000 20,30,201x100");
    page.Load("Fit1*filename=Data\\fuzz.txt");
    return 0;
}
