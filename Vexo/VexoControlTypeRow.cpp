/*
 * Joins a control's values into its VexoControl line text, comma-separated in the row's line
 * order, and reads them back column by column, stopping at the first column that fails.
 */
#include "VexoControlTypeRow.h"

#include <algorithm>

std::string VexoControlTypeRow::LineText(const VexoControlValues& values) const
{
    std::string text;
    for (size_t i = 0; i < line.size(); ++i)
        text += (i ? "," : "") + line[i].Text(values);
    return text;
}

bool VexoControlTypeRow::ReadLine(std::span<const std::string_view> fields, VexoControlValues& record) const
{
    return std::all_of(line.begin(), line.end(),
                       [&](const VexoValueColumn& value) { return value.ReadFields(fields, record); });
}
