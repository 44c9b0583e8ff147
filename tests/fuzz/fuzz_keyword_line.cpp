// Keyword lines through the document's root, from every source that has them: project files,
// the console, macros, spool files, menu files. A fresh document per input takes the lines one by
// one, with load code 1 (a file) for inputs of even length and 0 (a console or macro line) for
// odd ones, then writes its settings; page objects of the tests' class make "control=" lines
// real. Programs start only through a fake launcher, and lines that name a place outside the
// program folder or the run file's counter are left out. The input's part after a line "#run.pn" is a file of lines that
// its lines can run (fuzz::RUN_FILE): no line runs it more often than one line may run files, and
// once more alone it runs once, to its last line.
#include "CFakeCommandRunner.h"
#include "CLineFileRun.h"
#include "CRootWindow.h"
#include "DocumentTestFixture.h"
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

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
        const std::string text = fuzz::Text(data, size);
        doc.LoadLine(fuzz::COUNTER_LINE);
        for (const std::string& line : fuzz::Lines(fuzz::WriteRunFile(text))) {
            if (!fuzz::MayRun(line))
                continue;
            const size_t before = fuzz::CountedRuns();
            doc.LoadLine(line.c_str());
            if (fuzz::CountedRuns() > before + 2 * CLineFileRun::RUN_LIMIT)
                abort();
        }
        fuzz::RunQueued();
        fuzz::WriteRunFile(text);
        doc.LoadLine(fuzz::COUNTER_LINE);
        doc.LoadLine((std::string("file=") + fuzz::RUN_FILE).c_str());
        if (!fuzz::RanOnceToItsEnd())
            abort();
        std::unique_ptr<FILE, decltype(&fclose)> file(tmpfile(), &fclose);
        doc.OnSave(0, reinterpret_cast<long>(file.get()));
        fuzz::RunQueued();
    }
    fuzz::EmptySubfolder("Temp");
    return 0;
}
