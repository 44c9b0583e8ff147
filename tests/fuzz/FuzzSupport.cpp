#include "FuzzSupport.h"

#include "CAudioMixer.h"
#include "CMessageBox.h"
#include "CNullMixer.h"
#include "PopupEdit.h"
#include "basalt.h"

#include <QApplication>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>

// Fontconfig keeps what it allocates at its first use for the life of the process, in memory the
// leak checker does not see as reachable. The C library's resolver keeps a state per thread that
// it frees as the thread ends: a host lookup's thread caught ending by the check shows it as lost.
// The leak checker asks for this list at its start.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:__resolv_context_get\n";
}

namespace fuzz {

namespace {

struct Run {
    Run()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("KELONET_AUDIO_MIXER", "none", 1);
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        // Lives as long as the process: the targets' objects may be torn down after main.
        app = new QApplication(argc, argv);
        a_SetUiThread();
        a_SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDNO; });
        a_SetFileDialogHandler([](const FILEDIALOGREQUEST&) { return std::string(); });
        a_SetPopupEditHandler(a_CancelPopupEdit);
        CAudioMixer::SetBackendFactory([] { return std::make_unique<CNullMixer>(); });
        std::filesystem::create_directories(folder.file("Projects"));
    }
    QApplication* app = nullptr;
    TempProgramFolder folder;
};

Run& TheRun()
{
    static Run run;
    return run;
}

}  // namespace

void Prepare() { TheRun(); }

const TempProgramFolder& Folder() { return TheRun().folder; }

void EmptySubfolder(const std::string& relative)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Folder().file(relative), ec))
        std::filesystem::remove_all(entry.path(), ec);
}

std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

std::vector<std::string> Lines(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

namespace {

// A byte that may stand inside a file or folder name; any other byte may begin a path.
bool IsNameByte(unsigned char c) { return isalnum(c) || c >= 0x80 || c == '_' || c == '-' || c == '.' || c == '~'; }

// A path that begins at `at` and does not stay below the program folder: from the root ('/'),
// from the program folder's own root ('\\'), or on a drive ("C:").
bool NamesPlaceOutside(std::string_view line, size_t at)
{
    const auto c = static_cast<unsigned char>(line[at]);
    if (c == '/' || c == '\\')
        return true;
    return isalpha(c) && at + 1 < line.size() && line[at + 1] == ':';
}

}  // namespace

bool StaysInProgramFolder(std::string_view line)
{
    if (line.find("..") != std::string_view::npos)
        return false;
    for (size_t at = 0; at < line.size(); ++at) {
        const bool begins = at == 0 || !IsNameByte(static_cast<unsigned char>(line[at - 1]));
        if (begins && NamesPlaceOutside(line, at))
            return false;
    }
    return true;
}

namespace {

constexpr std::string_view COUNTER = "runcount";
constexpr const char* COUNTED_LINE = "RunCount*gain=1";

}  // namespace

std::string_view WriteRunFile(std::string_view input)
{
    std::string_view before = input;
    std::string file = std::string(COUNTED_LINE) + "\r\n";
    for (size_t at = 0; at < input.size();) {
        const size_t end = std::min(input.find('\n', at), input.size());
        std::string_view line = input.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line == RUN_FILE_MARK) {
            before = input.substr(0, at);
            for (const std::string& kept : Lines(input.substr(std::min(end + 1, input.size()))))
                if (MayRun(kept))
                    file += kept + "\r\n";
            break;
        }
        at = end + 1;
    }
    Folder().write("Scripts/run.pn", file + COUNTED_LINE + "\r\n");
    return before;
}

bool MayRun(std::string_view line)
{
    std::string lower(line);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(tolower(c)); });
    return StaysInProgramFolder(line) && lower.find(COUNTER) == std::string::npos;
}

size_t CountedRuns()
{
    const std::string counted = Folder().read("Temp/RunCount.pn");
    return size_t(std::count(counted.begin(), counted.end(), '\n'));
}

bool RanOnceToItsEnd()
{
    return !std::filesystem::exists(Folder().file("Temp/RunCount.pn")) || CountedRuns() == 2;
}

void LoadControlLibrary()
{
    static const bool loaded = [] {
        std::filesystem::copy_file(std::string(KELONET_BIN_DIR) + "/Controls/KeloSupportLib.so",
                                   Folder().file("Controls/KeloSupportLib.so"),
                                   std::filesystem::copy_options::overwrite_existing);
        // The curve-fit control's data file of the shipped program folder.
        Folder().write("Data/curvefit.txt", ReadFile(std::string(KELONET_SOURCE_DIR) + "/programfolder/Data/curvefit.txt"));
        return a_LoadLibrarys("Controls") == 1;
    }();
    if (!loaded)
        abort();
}

void RunQueued()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

}  // namespace fuzz
