#include "CKeywordLine.h"

#include <algorithm>
#include <utility>

CKeywordLine::CKeywordLine(std::string line)
{
    if (size_t end = std::min(line.find('\r'), line.find('\n')); end != std::string::npos)
        line.erase(end);
    if (!line.empty() && line.front() == ';') {
        m_objectName = std::move(line);
        return;
    }
    if (size_t equals = line.find('='); equals != std::string::npos) {
        m_value = line.substr(equals + 1);
        line.erase(equals);
    }
    if (size_t star = line.rfind('*'); star != std::string::npos) {
        m_objectName = line.substr(0, star);
        m_keyword = line.substr(star + 1);
    } else {
        m_keyword = std::move(line);
    }
}
