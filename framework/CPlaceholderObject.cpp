/*
 * Keeps the lines of a control whose class is unknown, so they can be written back. OnLoad files
 * each line before or after the layer line. OnSave writes the definition, with the current name
 * and place, followed by the earlier lines. SaveLaterLines writes the rest at a later point.
 * WriteLines addresses both lists back to the object's name.
 */
#include "CPlaceholderObject.h"

#include "basalt.h"

#include <cstring>

namespace {

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

CPlaceholderObject::CPlaceholderObject(Definition definition) : m_definition(std::move(definition))
{
    m_rcPosition = m_definition.rect;
}

long CPlaceholderObject::OnLoad(UINT, long line)
{
    const char* text = a_LineText(line);
    if (!text || !*text)
        return 0;
    std::string keyword;
    std::string value;
    if (a_GetKeyword(text, keyword) && keyword == "layer" && a_GetParameter(text, value)) {
        put_list_based_char(value.c_str(), &m_dwLayers, 32, 0, 'u');
        m_layerSeen = true;
        return 1;
    }
    (m_layerSeen ? m_laterLines : m_lines).emplace_back(text);
    m_bModified = -1;
    return 1;
}

std::string CPlaceholderObject::DefinitionLine() const
{
    const Definition& d = m_definition;
    // The original rectangle text is kept unless the position changed, so an unmoved object saves
    // its definition exactly as it was read.
    const std::string rect = SameRect(m_rcPosition, d.rect) ? d.rectText : a_GetRectString(m_rcPosition);
    return d.keyword + "=" + d.beforeName + GetName() + d.beforeRect + rect;
}

long CPlaceholderObject::OnSave(UINT code, long file)
{
    if (code != 0)
        return 0;
    HANDLE handle = a_SaveFile(file);
    a_WriteText(handle, DefinitionLine() + "\r\n");
    WriteLines(handle, m_lines);
    return 1;
}

void CPlaceholderObject::SaveLaterLines(HANDLE file) const { WriteLines(file, m_laterLines); }

// A line "member.keyword=value" was addressed to "name.member*keyword=value".
void CPlaceholderObject::WriteLines(HANDLE file, const std::vector<std::string>& lines) const
{
    for (const std::string& line : lines) {
        const size_t equals = line.find('=');
        // Searching back from the '=' finds the last dot before it. For example, "a.b.c=1" gives
        // address name.a.b and rest c=1, and is written as name.a.b*c=1.
        const size_t dot = line.rfind('.', equals);
        std::string address = GetName();
        std::string rest = line;
        if (dot != std::string::npos) {
            address += "." + line.substr(0, dot);
            rest = line.substr(dot + 1);
        }
        a_WriteText(file, address + "*" + rest + "\r\n");
    }
}
