#pragma once
// One keyword line split into object path, keyword and value: [path*]keyword[=value].

#include <string>

class CKeywordLine {
public:
    explicit CKeywordLine(std::string line);

    std::string GetObjectName() const { return m_objectName; }
    std::string GetKeyword() const { return m_keyword; }
    std::string GetValue() const { return m_value; }

private:
    std::string m_objectName;
    std::string m_keyword;
    std::string m_value;
};
