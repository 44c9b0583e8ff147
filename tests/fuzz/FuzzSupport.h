#pragma once
// What every fuzz target shares: the offscreen application, a temporary program folder that the
// framework points at for the whole run (removed at exit), dialogs that answer without a user,
// the machine's mixer and programs kept out of reach, and the input cut into lines.
//
// A target calls fuzz::Prepare() first in each input; the first call sets everything up.

#include "TestSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

void Prepare();

// The program folder of the run: Temp, Projects, Bitmaps, Controls and the other sub-folders.
const TempProgramFolder& Folder();

// Removes everything below a sub-folder of the program folder, keeping the folder.
void EmptySubfolder(const std::string& relative);

std::string Text(const uint8_t* data, size_t size);

// The lines of a text: split at LF, a CR before the LF dropped, the text after the last LF a
// line of its own when not empty.
std::vector<std::string> Lines(std::string_view text);

// Whether a line may run in a target that hands lines to code opening files by name: lines that
// name a place outside the program folder are left out, so a run never reads or writes outside
// its temporary folder. Such a place is a "..", or a path that begins (at the line's start or
// after a byte that can not stand in a name) with '/', '\\' or a drive letter and ':'. A colon
// elsewhere, as in a time "07:30", stays.
bool StaysInProgramFolder(std::string_view line);

// ---- a file of lines that the input's lines can run ----
// The input is cut at its first line that reads RUN_FILE_MARK: the lines after it that may run
// (below) are written to RUN_FILE, between two lines for the runtime object "RunCount", and what
// comes before the mark is the rest of the input (all of it without a mark; the file then holds
// the two lines alone). A run of the file that reads it to its end adds two lines to that
// object's deferral file, once the target has made the object with COUNTER_LINE.
inline constexpr std::string_view RUN_FILE_MARK = "#run.pn";
inline constexpr const char* RUN_FILE = "Scripts\\run.pn";  // as a line names it
inline constexpr const char* COUNTER_LINE = "runtimeobject=RunCount";

// Writes RUN_FILE from `input`; the text before the mark.
std::string_view WriteRunFile(std::string_view input);

// Whether a line may run where RUN_FILE is counted: it stays in the program folder and does not
// name the counter (in any case), so only the file's own two lines count.
bool MayRun(std::string_view line);

// The lines of the counter's deferral file: its lines run since COUNTER_LINE last ran.
size_t CountedRuns();

// After COUNTER_LINE and then a line that runs RUN_FILE: whether the file ran once, to its end.
// Where the file's own lines emptied Temp (a reboot does), the counter is gone and tells nothing.
bool RanOnceToItsEnd();

// Installs the built control library in the program folder's "Controls" and loads it as the
// program loads modules, once for the run; the shipped curve-fit data file lies in "Data".
void LoadControlLibrary();

// Runs queued calls of the event loop (work the code under test posted to itself).
void RunQueued();

}  // namespace fuzz
