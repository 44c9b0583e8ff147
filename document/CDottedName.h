#pragma once
// An object path split at its first '.': head (the object) and member (a part inside it).

#include <string>

class CDottedName {
public:
    explicit CDottedName(const std::string& text);

    std::string GetHead() const { return m_head; }
    std::string GetMember() const { return m_member; }

private:
    std::string m_head;
    std::string m_member;
};
