/*
 * Dispatches each value column's kind through the kKinds table to three functions: one writes the
 * value as text, one reads it from the front of a line's split fields, and one reads it from a
 * typed field. Values lie as raw bytes at the column's offset in VexoControlValues and are copied
 * in and out with memcpy. Group values sit in the radio value array, whose start index follows
 * from the offset, and their count is kept through SetCount. Field readers narrow the span past
 * the fields they use, so the columns read one line in order.
 */
#include "VexoValueColumn.h"

#include "VexoFrontUnit.h"
#include "VexoText.h"
#include "basalt.h"

#include <algorithm>
#include <cstring>

namespace {

template <class T>
T ValueAt(const VexoControlValues& values, size_t offset)
{
    T value;
    // memcpy reads the value at any offset without alignment or aliasing trouble.
    memcpy(&value, values.bytes.data() + offset, sizeof value);
    return value;
}

template <class T>
void StoreAt(VexoControlValues& values, size_t offset, T value)
{
    memcpy(values.bytes.data() + offset, &value, sizeof value);
}

// The index in the group's values where the column's list starts: 0 the off value, 1 the first on value.
size_t FirstOf(size_t offset)
{
    // An offset of radio.value[1] gives index 1.
    return (offset - offsetof(VexoControlValues, radio.value)) / sizeof(int32_t);
}

bool PresetAction(int action)
{
    return action == VEXO_ACTION_MATRIX_PRESET || action == VEXO_ACTION_REMOTE_PRESET;
}

std::string ListText(const VexoControlValues& values, size_t first)
{
    // The count is the last index held; with count 3 and first 1 the text is "v1,v2,v3", and the
    // clamp keeps the loop inside the array.
    const int last = std::min<int>(values.radio.count, VEXO_RADIO_VALUES - 1);
    std::string text;
    for (int i = int(first); i <= last; ++i)
        text += (i > int(first) ? "," : "") + std::to_string(values.radio.value[i]);
    return text;
}

// The values from `first` up to the count that the list holds; the count follows their number.
void StoreList(VexoControlValues& record, size_t first, std::span<const int> numbers)
{
    for (size_t i = 0; i < numbers.size(); ++i)
        record.radio.value[first + i] = numbers[i];
    // The count becomes the last index stored: first 1 with three numbers gives 3, and first 0
    // with none gives 0 rather than -1.
    record.SetCount(uint8_t(std::max<int>(int(first + numbers.size()) - 1, 0)));
}

// ---- the kinds: how each is written, read from a line's fields and read from a typed field ----

using Fields = std::span<const std::string_view>;

// A value of one field: the field is used when it reads.
template <class Read>
bool OneField(Fields& fields, Read read)
{
    // A field that does not read stays at the front, so the caller sees it unused.
    if (fields.empty() || !read(fields[0]))
        return false;
    fields = fields.subspan(1);
    return true;
}

std::string IntegerText(const VexoControlValues& values, size_t offset)
{
    return std::to_string(ValueAt<int32_t>(values, offset));
}

bool IntegerField(Fields& fields, VexoControlValues& record, size_t offset)
{
    return OneField(fields, [&](std::string_view field) {
        int number = 0;
        if (!VexoParseInt(field, number))
            return false;
        StoreAt<int32_t>(record, offset, number);
        return true;
    });
}

bool IntegerTyped(const std::string& text, VexoControlValues& record, size_t offset)
{
    int number = 0;
    if (!VexoReadInt(text, number))
        return false;
    StoreAt<int32_t>(record, offset, number);
    return true;
}

std::string RealText(const VexoControlValues& values, size_t offset)
{
    return VexoFormat("%.2f", double(ValueAt<float>(values, offset)));
}

bool RealField(Fields& fields, VexoControlValues& record, size_t offset)
{
    return OneField(fields, [&](std::string_view field) {
        float number = 0;
        if (!VexoParseFloat(field, number))
            return false;
        StoreAt(record, offset, number);
        return true;
    });
}

bool RealTyped(const std::string& text, VexoControlValues& record, size_t offset)
{
    float number = 0;
    if (!VexoReadFloat(text, number))
        return false;
    StoreAt(record, offset, number);
    return true;
}

std::string GroupValuesText(const VexoControlValues& values, size_t offset)
{
    return ListText(values, FirstOf(offset));
}

// As many numbers as read, up to the last value; a list of none is a list too.
bool GroupValuesField(Fields& fields, VexoControlValues& record, size_t offset)
{
    const size_t first = FirstOf(offset);
    std::vector<int> numbers;
    int number = 0;
    // Reading stops at the first field that does not parse, at the array's end or at the end of
    // the fields; the fields left over go to the next columns.
    while (numbers.size() < VEXO_RADIO_VALUES - first && numbers.size() < fields.size() &&
           VexoParseInt(fields[numbers.size()], number))
        numbers.push_back(number);
    fields = fields.subspan(numbers.size());
    StoreList(record, first, numbers);
    return true;
}

bool GroupValuesTyped(const std::string& text, VexoControlValues& record, size_t offset)
{
    const size_t first = FirstOf(offset);
    // The limit keeps the numbers inside the value array from index first on.
    const std::vector<int> numbers = VexoReadInts(text, VEXO_RADIO_VALUES - first);
    if (numbers.empty())
        return false;
    StoreList(record, first, numbers);
    return true;
}

std::string CountText(const VexoControlValues& values, size_t)
{
    return std::to_string(values.Count());
}

bool CountField(Fields& fields, VexoControlValues& record, size_t)
{
    return OneField(fields, [&](std::string_view field) {
        int count = 0;
        if (!VexoParseInt(field, count))
            return false;
        // An out-of-range count is only traced and still stored after clamping: 9 becomes 8 and -1
        // becomes 0.
        if (count < 1 || count > VEXO_ROWS)
            TRACE("Vexo: channel selection count %d out of range\n", count);
        record.SetCount(uint8_t(std::clamp(count, 0, VEXO_ROWS)));
        return true;
    });
}

// Counts outside a byte are clamped by the model to the rows there are.
bool CountTyped(const std::string& text, VexoControlValues& record, size_t)
{
    int count = 0;
    if (!VexoReadInt(text, count))
        return false;
    // The clamp comes before the cast to a byte, so 300 becomes 8.
    record.SetCount(uint8_t(std::clamp(count, 0, VEXO_ROWS)));
    return true;
}

std::string ActionText(const VexoControlValues& values, size_t)
{
    return VexoNameOfCode(VexoActionNames, values.action.action);
}

bool ActionField(Fields& fields, VexoControlValues& record, size_t)
{
    return OneField(fields, [&](std::string_view field) {
        bool known = false;
        // An unknown name leaves the action as it was and fails the column.
        const int action = VexoCodeOfName(VexoActionNames, field, &known);
        if (known)
            record.action.action = action;
        return known;
    });
}

// The action selector edits the action.
bool ActionTyped(const std::string&, VexoControlValues&, size_t) { return false; }

std::string PresetText(const VexoControlValues& values, size_t)
{
    // "%.2d" writes at least two digits, so preset 5 shows as "U05".
    return PresetAction(values.action.action) ? VexoFormat("U%.2d", values.action.preset) : std::string();
}

// The preset of a preset action needs its field (a field that does not parse is preset 0); the
// other actions have preset 0 and take no field.
bool PresetField(Fields& fields, VexoControlValues& record, size_t)
{
    // The decision uses the action already read into the same record, so the action column must be
    // read first; a non-preset action uses no field.
    if (!PresetAction(record.action.action)) {
        record.action.preset = 0;
        return true;
    }
    return OneField(fields, [&](std::string_view field) {
        if (!VexoReadPreset(std::string(field), record.action.preset))
            record.action.preset = 0;
        return true;
    });
}

// The remote-control module has the presets 2 to 8 only.
bool PresetTyped(const std::string& text, VexoControlValues& record, size_t)
{
    int preset = 0;
    // A non-preset action takes no typed preset and leaves the record unchanged.
    if (!VexoReadPreset(text, preset) || !PresetAction(record.action.action))
        return false;
    // For the remote preset, "U12" is stored as 8 and "U01" as 2.
    record.action.preset = record.action.action == VEXO_ACTION_REMOTE_PRESET ? std::clamp(preset, 2, 8) : preset;
    return true;
}

struct KindRow {
    VexoValueKind kind;
    std::string (*text)(const VexoControlValues& values, size_t offset);
    bool (*field)(Fields& fields, VexoControlValues& record, size_t offset);
    bool (*typed)(const std::string& text, VexoControlValues& record, size_t offset);
};

constexpr KindRow kKinds[] = {
    {VexoValueKind::Integer, IntegerText, IntegerField, IntegerTyped},
    {VexoValueKind::Real, RealText, RealField, RealTyped},
    {VexoValueKind::GroupValues, GroupValuesText, GroupValuesField, GroupValuesTyped},
    {VexoValueKind::Count, CountText, CountField, CountTyped},
    {VexoValueKind::Action, ActionText, ActionField, ActionTyped},
    {VexoValueKind::Preset, PresetText, PresetField, PresetTyped},
};

const KindRow& RowOf(VexoValueKind kind)
{
    // The result is used without an end check, so every VexoValueKind needs a row in kKinds.
    return *std::find_if(std::begin(kKinds), std::end(kKinds), [kind](const KindRow& row) { return row.kind == kind; });
}

}  // namespace

std::string VexoValueColumn::Text(const VexoControlValues& values) const
{
    return RowOf(kind).text(values, offset);
}

bool VexoValueColumn::ReadFields(std::span<const std::string_view>& fields, VexoControlValues& record) const
{
    return RowOf(kind).field(fields, record, offset);
}

bool VexoValueColumn::ReadTyped(const std::string& text, VexoControlValues& record) const
{
    return RowOf(kind).typed(text, record, offset);
}
