/*
 * Splits a path at its first dot; without a dot, the member stays empty.
 */
#include "CDottedName.h"

CDottedName::CDottedName(const std::string& text)
{
    size_t dot = text.find('.');
    if (dot == std::string::npos) {
        m_head = text;
        return;
    }
    m_head = text.substr(0, dot);
    m_member = text.substr(dot + 1);
}
