// The shared fonts and brushes of the framework.

#include "basalt.h"

#include <QBrush>
#include <QFont>
#include <QString>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <strings.h>

namespace {

// ParseFont rejects point sizes above this, along with zero and negative sizes.
constexpr int MAX_POINTS = 1000;

std::mutex g_fontMutex;
// Fonts are keyed by their canonical text, so " Arial , 10 , BOLD" and "Arial,10,bold" share one
// QFont. Entries are never removed, so a returned HFONT stays valid. The mutex guards the map.
std::map<std::string, std::unique_ptr<QFont>> g_fonts;  // by canonical description

std::string Trimmed(const std::string& text)
{
    const auto notBlank = [](unsigned char c) { return !std::isspace(c); };
    auto begin = std::find_if(text.begin(), text.end(), notBlank);
    auto end = std::find_if(text.rbegin(), text.rend(), notBlank).base();
    // For an all-blank text the reverse search meets the start, begin is not before end, and the
    // result is empty.
    return begin < end ? std::string(begin, end) : std::string();
}

struct FontDescription {
    std::string face;
    int points = 0;
    bool bold = false;
    bool italic = false;
};

// The canonical form puts bold before italic whatever the input order; Arial at 10 points, italic
// and bold gives "Arial,10,bold,italic".
std::string Describe(const FontDescription& parts)
{
    std::string text = parts.face + "," + std::to_string(parts.points);
    if (parts.bold)
        text += ",bold";
    if (parts.italic)
        text += ",italic";
    return text;
}

bool ParseFont(const char* description, FontDescription& parts)
{
    // At least a face and a size are required. "Arial, 12 ,italic" gives face "Arial", 12 points
    // and italic.
    const CStringList fields = a_SplitString(description, ',');
    if (fields.size() < 2)
        return false;
    parts.face = Trimmed(fields[0]);
    const std::string size = Trimmed(fields[1]);
    char* end = nullptr;
    const long points = strtol(size.c_str(), &end, 10);
    // The size must be digits only after trimming: for "12pt", end stops at 'p' and the parse
    // fails.
    if (parts.face.empty() || size.empty() || *end || points <= 0 || points > MAX_POINTS)
        return false;
    parts.points = int(points);
    for (size_t i = 2; i < fields.size(); ++i) {
        const std::string word = Trimmed(fields[i]);
        // Style words ignore case; an unknown word is traced and skipped but does not fail the
        // font.
        if (strcasecmp(word.c_str(), "bold") == 0)
            parts.bold = true;
        else if (strcasecmp(word.c_str(), "italic") == 0)
            parts.italic = true;
        else
            TRACE("Font %s: unknown style \"%s\" ignored\n", description, word.c_str());
    }
    return true;
}

} // namespace

HFONT a_GetFont(const char* description)
{
    FontDescription parts;
    if (!description || !ParseFont(description, parts)) {
        TRACE("Font \"%s\" is not \"face,points[,bold][,italic]\"\n", description ? description : "");
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_fontMutex);
    // operator[] adds an empty slot for a description not seen before; the slot is filled just
    // below.
    std::unique_ptr<QFont>& font = g_fonts[Describe(parts)];
    if (!font) {
        font = std::make_unique<QFont>(a_AnsiToQString(parts.face), parts.points);
        font->setBold(parts.bold);
        font->setItalic(parts.italic);
    }
    return font.get();
}

std::string a_GetFontString(HFONT font)
{
    if (!font)
        return {};
    // The text is rebuilt from the QFont's own family, size and style, so a font from a_GetFont
    // describes back to its canonical key.
    FontDescription parts{a_QStringToAnsi(font->family()), font->pointSize(), font->bold(), font->italic()};
    return Describe(parts);
}

const QBrush* a_GetObject(int n)
{
    // The brushes are numbered from 1, and the static array is built on the first call.
    static const QBrush brushes[] = {
        QBrush(QColor(255, 255, 206)),  // 1: edit fields and lists, light yellow
        QBrush(QColor(212, 208, 200)),  // 2: dialogs, light grey
        QBrush(QColor(0, 0, 128)),      // 3: title labels (white text), dark blue
    };
    // A number of 0 or below, or above the array's 3 entries, gives nullptr.
    if (n < 1 || n > int(std::size(brushes)))
        return nullptr;
    return &brushes[n - 1];
}
