#pragma once
// One keyword line split into object path, keyword and value: [path*]keyword[=value].

#include <string>
#include <string_view>

class CKeywordLine {
public:
    explicit CKeywordLine(std::string_view line);

    const std::string& GetObjectName() const { return m_objectName; }
    const std::string& GetKeyword() const { return m_keyword; }
    const std::string& GetValue() const { return m_value; }

private:
    std::string m_objectName;
    std::string m_keyword;
    std::string m_value;
};
