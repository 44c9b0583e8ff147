#include "CKeywordLine.h"

#include "LineEnd.h"

// Each part is copied once out of the caller's text; a line of megabytes is not copied whole first.
CKeywordLine::CKeywordLine(std::string_view line)
{
    line = line.substr(0, FindLineEnd(line));
    if (!line.empty() && line.front() == ';') {
        m_objectName = line;
        return;
    }
    if (size_t equals = line.find('='); equals != std::string_view::npos) {
        m_value = line.substr(equals + 1);
        line = line.substr(0, equals);
    }
    if (size_t star = line.rfind('*'); star != std::string_view::npos) {
        m_objectName = line.substr(0, star);
        m_keyword = line.substr(star + 1);
    } else {
        m_keyword = line;
    }
}
