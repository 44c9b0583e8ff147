/*
 * Cuts a console line with the basalt object-name, keyword and parameter readers, and keeps the
 * keyword only when the line holds an '='.
 */
#include "TelnetLineParts.h"

#include "basalt.h"

LineParts Split(const std::string& line)
{
    LineParts parts;
    a_GetObjectName(line.c_str(), parts.path);
    a_GetKeyword(line.c_str(), parts.keyword);
    a_GetParameter(line.c_str(), parts.parameter);
    if (line.find('=') == std::string::npos)
        parts.keyword.clear();
    return parts;
}
