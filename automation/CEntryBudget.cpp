/*
 * Counts the bytes a table's kept entries take against a fixed bound; once an entry does not fit,
 * the table stays full until Give returns some bytes.
 */
#include "CEntryBudget.h"

#include "basalt.h"

#include <algorithm>

CEntryBudget::CEntryBudget(std::string table, size_t bound) : m_table(std::move(table)), m_bound(bound) {}

bool CEntryBudget::Take(size_t bytes, size_t line)
{
    if (m_full)
        return false;
    // Written as a subtraction because Take only adds while m_used stays within m_bound, so the
    // subtraction cannot wrap. For example, with a bound of 100 and 90 used, 20 bytes fail and
    // fill the table.
    if (bytes <= m_bound - m_used) {
        m_used += bytes;
        return true;
    }
    m_full = true;
    if (line > 0)
        TRACE("%s: line %zu and the lines after it left out: the table keeps at most %zu bytes\n", m_table.c_str(),
              line, m_bound);
    else
        TRACE("%s: new entries left out: the table keeps at most %zu bytes\n", m_table.c_str(), m_bound);
    return false;
}

void CEntryBudget::Give(size_t bytes)
{
    m_used -= std::min(bytes, m_used);
    m_full = false;
}
