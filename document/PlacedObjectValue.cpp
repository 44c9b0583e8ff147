// Reading the values of "bitmap=" and "textbox=" lines. Fields are read as a formatted scan reads
// them: numbers may follow blanks, other characters must be there as given, a blank in the
// pattern matches any run of blanks (also none), and text fields need at least one character.

#include "PlacedObjectValue.h"

#include "basalt.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int LAYER_BITS = 32;

class FieldReader {
public:
    explicit FieldReader(const char* text) : m_p(text) {}

    bool Int(int& value)
    {
        SkipBlanks();
        char* end = nullptr;
        errno = 0;
        const long number = strtol(m_p, &end, 10);
        if (end == m_p || errno == ERANGE || number < INT_MIN || number > INT_MAX)
            return false;
        value = int(number);
        m_p = end;
        return true;
    }
    bool Hex(uint32_t& value)
    {
        SkipBlanks();
        if (!isxdigit(static_cast<unsigned char>(*m_p)))
            return false;  // no sign, and "0x" alone is no number
        char* end = nullptr;
        errno = 0;
        const unsigned long long number = strtoull(m_p, &end, 16);
        if (end == m_p || errno == ERANGE || number > UINT32_MAX)
            return false;
        value = uint32_t(number);
        m_p = end;
        return true;
    }
    bool Literal(char c)
    {
        if (*m_p != c)
            return false;
        ++m_p;
        return true;
    }
    void SkipBlanks()
    {
        while (isspace(static_cast<unsigned char>(*m_p)))
            ++m_p;
    }
    // A word without blanks, after blanks.
    bool Word(std::string& word)
    {
        SkipBlanks();
        const char* start = m_p;
        while (*m_p && !isspace(static_cast<unsigned char>(*m_p)))
            ++m_p;
        word.assign(start, m_p);
        return !word.empty();
    }
    // At least one character, up to `stop` or the end.
    bool Until(char stop, std::string& text)
    {
        const char* end = strchr(m_p, stop);
        if (!end)
            end = m_p + strlen(m_p);
        text.assign(m_p, end);
        m_p = end;
        return !text.empty();
    }
    // What follows a closing double quote; empty without one.
    std::string RestAfterQuote()
    {
        return Literal('"') ? std::string(m_p) : std::string();
    }

private:
    const char* m_p;
};

// x,y,wxh
bool ReadPosition(FieldReader& in, PlacedObjectValue& out)
{
    return in.Int(out.x) && in.Literal(',') && in.Int(out.y) && in.Literal(',') && in.Int(out.width) &&
           in.Literal('x') && in.Int(out.height);
}

bool ReadLayerList(FieldReader& in, PlacedObjectValue& out)
{
    std::string word;
    if (!in.Word(word))
        return false;
    put_list_based_char(word.c_str(), &out.layers, LAYER_BITS, 0, 'u');
    in.SkipBlanks();
    return true;
}

bool ReadLayerNumber(FieldReader& in, PlacedObjectValue& out)
{
    int layer = -1;
    if (!in.Int(layer) || layer < 0 || layer >= LAYER_BITS)
        return false;
    out.layers = uint32_t(1) << layer;
    return true;
}

// Form 1: x,y,wxh,name; the name ends at a double quote.
std::optional<PlacedObjectValue> ReadNamed(const char* value)
{
    FieldReader in(value);
    PlacedObjectValue out;
    if (!ReadPosition(in, out) || !in.Literal(',') || !in.Until('"', out.name))
        return std::nullopt;
    return out;
}

// ...,<picture>"<application>
bool ReadBitmapData(FieldReader& in, PlacedObjectValue& out)
{
    if (!ReadPosition(in, out) || !in.Literal(',') || !in.Until('"', out.picture))
        return false;
    out.application = in.RestAfterQuote();
    return true;
}

// ... <colour> "<caption>" <font>"<application>
bool ReadTextboxData(FieldReader& in, PlacedObjectValue& out)
{
    if (!ReadPosition(in, out) || !in.Hex(out.textColor))
        return false;
    in.SkipBlanks();
    if (!in.Literal('"') || !in.Until('"', out.caption) || !in.Literal('"'))
        return false;
    in.SkipBlanks();
    if (!in.Until('"', out.font))
        return false;
    out.application = in.RestAfterQuote();
    return true;
}

using DataReader = bool (*)(FieldReader&, PlacedObjectValue&);

// The three forms in their order; `afterLayerNumber` separates form 3's layer number from the
// rest (a blank matches any run of blanks).
std::optional<PlacedObjectValue> ReadValue(const char* value, DataReader readData, char afterLayerNumber)
{
    if (!value)
        return std::nullopt;
    if (auto named = ReadNamed(value))
        return named;
    {
        FieldReader in(value);
        PlacedObjectValue out;
        out.form = PlacedObjectValue::Form::LayerList;
        if (ReadLayerList(in, out) && readData(in, out))
            return out;
    }
    FieldReader in(value);
    PlacedObjectValue out;
    out.form = PlacedObjectValue::Form::LayerNumber;
    if (!ReadLayerNumber(in, out))
        return std::nullopt;
    if (afterLayerNumber == ' ')
        in.SkipBlanks();
    else if (!in.Literal(afterLayerNumber))
        return std::nullopt;
    if (readData(in, out))
        return out;
    return std::nullopt;
}

}  // namespace

std::optional<PlacedObjectValue> ParseBitmapValue(const char* value)
{
    return ReadValue(value, ReadBitmapData, ',');
}

std::optional<PlacedObjectValue> ParseTextboxValue(const char* value)
{
    return ReadValue(value, ReadTextboxData, ' ');
}
