/*
 * Answers --doors. The program folder option is applied first, so that Kelo.INI and the settings
 * profile are read from the folder named. The main window's FTP switch is then read from Kelo.INI,
 * and the table built from the door settings, that switch and the display platform is printed line
 * by line to the standard output.
 */
#include "DoorsCommand.h"

#include "CDoorTable.h"
#include "CommandLine.h"
#include "GuiPlatform.h"
#include "ProgramFolderOption.h"
#include "TextFileLines.h"
#include "basalt.h"

#include <strings.h>

#include <cstdio>

bool FtpOnInKeloIni()
{
    // The switch stays off unless some line has the keyword ftp and a value that starts with '1'.
    // A missing or refused file leaves it off, and a later ftp line wins over an earlier one.
    bool on = false;
    // Through the plain-file reader: a pipe or an endless file there never holds the command.
    TextFileLines settings;
    if (settings.Read(a_MakeFullPathName(nullptr, "Kelo.INI"))) {
        settings.ForEach([&on](std::string_view piece) {
            const std::string line(piece);
            std::string keyword, value;
            a_GetKeyword(line.c_str(), keyword);
            if (strcasecmp(keyword.c_str(), "ftp") == 0 && a_GetParameter(line.c_str(), value))
                on = !value.empty() && value[0] == '1';  // the main window's own reading of the line
        });
    }
    return on;
}

std::vector<std::string> DoorTableLines(bool ftpOn, const std::string& commandLineDisplay)
{
    return CDoorTable(DoorSettings::Read(ftpOn, PlatformSpec(commandLineDisplay))).Lines();
}

int RunDoors(const CommandLine& commandLine)
{
    if (!UseProgramFolderOption(commandLine.programFolder)) {
        fprintf(stderr, "%s\n", CommandLineUsage());
        return 2;
    }
    for (const std::string& line : DoorTableLines(FtpOnInKeloIni(), commandLine.display))
        printf("%s\n", line.c_str());
    return 0;
}
