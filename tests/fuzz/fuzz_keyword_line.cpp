// Keyword lines through the document's root, from every source that has them: project files,
// the console, macros, spool files, menu files. A fresh document per input takes the lines one by
// one, with load code 1 (a file) for inputs of even length and 0 (a console or macro line) for
// odd ones, then writes its settings; page objects of the tests' class make "control=" lines
// real. Programs start only through a fake launcher, and lines that name a place outside the
// program folder are left out.
#include "CFakeCommandRunner.h"
#include "CRootWindow.h"
#include "DocumentTestFixture.h"
#include "FuzzSupport.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    static const bool registered = [] {
        a_RegisterWindowClass("PAGEOBJ", doctest::CreatePageWindow);
        CPNDoc::SetProgramVersion("V 1.0.0");
        CPNDoc::SetRootWindowFactory(&CRootWindow::Create);
        CSettingsProfile::SetFile(fuzz::Folder().file("Kelo.ini"));
        CSettingsProfile::WriteString("Settings", "AdministratorPassword", "install-secret");
        return true;
    }();
    (void)registered;
    ScopedFixedMachine machine;
    {
        CPNDoc doc;
        doc.SetCommandRunner(std::make_shared<CFakeCommandRunner>());
        doc.SetLoadCode(size % 2 == 0 ? 1 : 0);
        for (const std::string& line : fuzz::Lines(fuzz::Text(data, size)))
            if (fuzz::StaysInProgramFolder(line))
                doc.LoadLine(line.c_str());
        fuzz::RunQueued();
        std::unique_ptr<FILE, decltype(&fclose)> file(tmpfile(), &fclose);
        doc.OnSave(0, reinterpret_cast<long>(file.get()));
        fuzz::RunQueued();
    }
    fuzz::EmptySubfolder("Temp");
    return 0;
}
