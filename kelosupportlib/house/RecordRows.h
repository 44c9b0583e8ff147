#pragma once
// Keyword rows of the display controls that read one field of their record: the field's offset
// and text form are the row's template arguments, as in
// RecordRow<&IntegerField<kGridPower>>("data.netzleistung") with
// constexpr RecordField kGridPower{36, "%d W"}; and the table a record display builds around them.

#include "CommonRow.h"
#include "house/CRecordDisplay.h"
#include "house/DataKeyword.h"

#include <algorithm>
#include <array>

// A field of a record and its text form: a printf format for numbers, the texts for nonzero and
// zero for a flag byte.
struct RecordField {
    size_t offset;
    const char* format;
    const char* off = nullptr;
};

// A signed 32-bit field: integer and text.
template <const RecordField& F>
BOOL IntegerField(REQUESTITEM* request, CRecordDisplay* control)
{
    const int value = control->Int32At(F.offset);
    return GetDataInteger(request, value, DataFormat(F.format, value));
}

// A 32-bit float field: float and text.
template <const RecordField& F>
BOOL FloatField(REQUESTITEM* request, CRecordDisplay* control)
{
    const float value = control->FloatAt(F.offset);
    return GetDataFloat(request, value, DataFormat(F.format, double(value)));
}

// A flag byte: the byte's value as integer, `format` as text when nonzero, `off` when zero.
template <const RecordField& F>
BOOL FlagField(REQUESTITEM* request, CRecordDisplay* control)
{
    const int value = control->ByteAt(F.offset);
    return GetDataInteger(request, value, value != 0 ? F.format : F.off);
}

// A row of run-time data read through one of the handlers above.
template <BOOL (*Handler)(REQUESTITEM*, CRecordDisplay*)>
constexpr CONTROLKEYWORD RecordRow(const char* keyword)
{
    return {keyword, &KeywordRow<CRecordDisplay, Handler>, KW_RUNTIME};
}

// The keyword table of a button-like record display: its data rows, which sort between "click"
// and "font", amid the shared rows every such display has, from the empty row to the end row.
template <size_t N>
constexpr std::array<CONTROLKEYWORD, N + 11> RecordDisplayRows(const CONTROLKEYWORD (&dataRows)[N])
{
    constexpr CONTROLKEYWORD before[] = {CommonRow::Nothing, CommonRow::BackgroundColor, CommonRow::Bitmap,
                                         CommonRow::Caption, CommonRow::Click};
    constexpr CONTROLKEYWORD after[] = {CommonRow::Font,  CommonRow::Interval,  CommonRow::Layer,
                                        CommonRow::Level, CommonRow::TextColor, CommonRow::End};
    std::array<CONTROLKEYWORD, N + 11> rows{};
    auto next = std::copy(std::begin(before), std::end(before), rows.begin());
    next = std::copy(std::begin(dataRows), std::end(dataRows), next);
    std::copy(std::begin(after), std::end(after), next);
    return rows;
}
