/*
 * Splits a path at its last separator and the last part at its last dot; without a dot, name and
 * extension stay empty.
 */
#include "CPathParts.h"

CPathParts::CPathParts(const std::string& path)
{
    // Dropped files arrive with '/', stored paths with '\'.
    const size_t separator = path.find_last_of("\\/");
    const std::string last = separator == std::string::npos ? path : path.substr(separator + 1);
    if (separator != std::string::npos)
        m_folder = path.substr(0, separator);
    // For "x\a.b.pn" the name is "a.b" and the extension "pn".
    const size_t dot = last.rfind('.');
    if (dot == std::string::npos)
        return;
    m_name = last.substr(0, dot);
    m_extension = last.substr(dot + 1);
}
