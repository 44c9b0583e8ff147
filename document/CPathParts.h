#pragma once
// A path split into folder (up to the last separator), name (up to the last '.') and extension
// (after it). A last part without '.' leaves name and extension empty.

#include <string>

class CPathParts {
public:
    explicit CPathParts(const std::string& path);

    const std::string& Folder() const { return m_folder; }
    const std::string& Name() const { return m_name; }
    const std::string& Extension() const { return m_extension; }

private:
    std::string m_folder;
    std::string m_name;
    std::string m_extension;
};
