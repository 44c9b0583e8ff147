#pragma once
// A keyword table searched row by row, and the mechanics every object built on one shares:
// executing a "keyword=value" line as a text set request, getting a row's value as text, writing
// the saved rows as "name*keyword=value" lines and filling the property list.
//
// The table is an array of KEYWORDENTRY_T<T> rows ended by a row with a null keyword.

#include "HOSTINFO.h"
#include "WindowFunctions.h"
#include "basalt.h"

#include <array>
#include <cstring>
#include <string>

template <class T>
class CKeywordTable {
public:
    using Entry = KEYWORDENTRY_T<T>;
    // The longest value a row takes or gives: what a text request's buffer holds.
    static constexpr size_t VALUE_LIMIT = REQUEST_TEXT_SIZE - 1;

    explicit CKeywordTable(const Entry* rows) : m_rows(rows)
    {
        while (m_rows[m_count].keyword)
            ++m_count;
    }

    int Count() const { return m_count; }
    const Entry& Row(int row) const { return m_rows[row]; }

    // The row of the keyword, -1 when the table has none.
    int Find(const char* keyword) const
    {
        for (int row = 0; row < m_count; ++row)
            if (strcmp(m_rows[row].keyword, keyword ? keyword : "") == 0)
                return row;
        return -1;
    }

    // A text set request to the row's handler; its answer (0 = not handled).
    BOOL Set(T& object, int row, std::string& value) const
    {
        if (row < 0 || row >= m_count || !m_rows[row].handler)
            return 0;
        REQUESTITEM request;
        request.dwOperation = REQ_SET;
        request.dwIndex = uint32_t(row);
        request.dwType = TYPE_TEXT;
        request.pValue = value.data();
        return m_rows[row].handler(&request, &object);
    }

    // The row's value through a text get request into a full request buffer, which starts empty.
    BOOL Get(T& object, int row, std::string& value) const
    {
        value.clear();
        if (row < 0 || row >= m_count || !m_rows[row].handler)
            return 0;
        std::array<char, REQUEST_TEXT_SIZE> buffer{};
        REQUESTITEM request;
        request.dwOperation = REQ_GET;
        request.dwIndex = uint32_t(row);
        request.dwType = TYPE_TEXT;
        request.pValue = buffer.data();
        const BOOL answer = m_rows[row].handler(&request, &object);
        buffer.back() = 0;
        value = buffer.data();
        return answer;
    }

    // Executes one "keyword=value" line on the object, as OnLoad does: 1 when handled. Unknown
    // keywords and refused values are traced (`kind` names the object in the debug text) and
    // change nothing; a handled line tells the property window and, unless the line comes from
    // a file being read (load code 1), marks the object modified.
    long ExecuteLine(T& object, UINT code, const char* line, const char* kind) const
    {
        if (!line)
            return 0;
        std::string keyword;
        std::string value;
        a_GetKeyword(line, keyword);
        a_GetParameter(line, value);
        const int row = Find(keyword.c_str());
        if (row < 0) {
            TRACE("%s Keyword not found: %s\n", kind, keyword.c_str());
            if (object.m_pParent)
                EDITTRACE(object.m_pParent->m_hTraceWnd, "Not implemented %s", line);
            return 0;
        }
        return ExecuteRow(object, code, row, value, line, kind);
    }

    // The set request of a line whose keyword was found at `row`: a value over the limit is
    // refused; a handled set tells the property window and, unless a file is being read, marks
    // the object modified; an unhandled one is traced to the parent as an error.
    long ExecuteRow(T& object, UINT code, int row, std::string& value, const char* line, const char* kind) const
    {
        if (value.size() > VALUE_LIMIT) {
            TRACE("%s %s: value of %zu characters refused, the limit is %zu\n", kind, m_rows[row].keyword,
                  value.size(), VALUE_LIMIT);
        } else if (Set(object, row, value)) {
            a_NotifyChanged(&object);
            if (code != 1)
                object.m_bModified = -1;
            return 1;
        }
        if (object.m_pParent)
            EDITTRACE(object.m_pParent->m_hTraceWnd, "Error reading line %s", line);
        return 0;
    }

    // The definition line ("<definition>=<position>,<name>") and a line for every saved row.
    void Save(T& object, HANDLE file, const char* definition) const
    {
        a_WriteText(file, std::string(definition) + "=" + a_GetRectString(object.m_rcPosition) + "," +
                              object.GetName() + "\r\n");
        std::string value;
        for (int row = 0; row < m_count; ++row) {
            if (!m_rows[row].handler || !(m_rows[row].flags & KW_SAVED))
                continue;
            Get(object, row, value);
            a_WriteText(file, std::string(object.GetName()) + "*" + m_rows[row].keyword + "=" + value + "\r\n");
        }
    }

    // A property-list row (keyword, value) for every row with flags.
    void FillList(T& object, HWND listView) const
    {
        std::string value;
        for (int row = 0; row < m_count; ++row) {
            if (!m_rows[row].handler || !m_rows[row].flags)
                continue;
            Get(object, row, value);
            a_AddListRow(listView, m_rows[row].keyword, value.c_str());
        }
    }

private:
    const Entry* m_rows;
    int m_count = 0;
};
