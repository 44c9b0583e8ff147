/*
 * Turns a version-resource file version into the "V x.y.z" text; KELONET_FILE_VERSION comes from
 * the build, and without it the version is empty and so is the text.
 */
#include "ProgramVersion.h"

#ifndef KELONET_FILE_VERSION
#define KELONET_FILE_VERSION ""
#endif

std::string FormatProgramVersion(const std::string& fileVersion)
{
    std::string text;
    int commas = 0;
    for (char c : fileVersion) {
        if (c == ' ')
            continue;
        if (c == ',') {
            if (++commas == 3)
                break;
            text += '.';
            continue;
        }
        text += c;
    }
    return text.empty() ? std::string() : "V " + text;
}

std::string GetProgramVersion()
{
    return FormatProgramVersion(KELONET_FILE_VERSION);
}
