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

constexpr int MAX_POINTS = 1000;

std::mutex g_fontMutex;
std::map<std::string, std::unique_ptr<QFont>> g_fonts;  // by canonical description

std::string Trimmed(const std::string& text)
{
    const auto notBlank = [](unsigned char c) { return !std::isspace(c); };
    auto begin = std::find_if(text.begin(), text.end(), notBlank);
    auto end = std::find_if(text.rbegin(), text.rend(), notBlank).base();
    return begin < end ? std::string(begin, end) : std::string();
}

struct FontSpec {
    std::string face;
    int points = 0;
    bool bold = false;
    bool italic = false;
};

std::string Describe(const FontSpec& spec)
{
    std::string text = spec.face + "," + std::to_string(spec.points);
    if (spec.bold)
        text += ",bold";
    if (spec.italic)
        text += ",italic";
    return text;
}

bool ParseFont(const char* description, FontSpec& spec)
{
    const CStringList fields = a_SplitString(description, ',');
    if (fields.size() < 2)
        return false;
    spec.face = Trimmed(fields[0]);
    const std::string size = Trimmed(fields[1]);
    char* end = nullptr;
    const long points = strtol(size.c_str(), &end, 10);
    if (spec.face.empty() || size.empty() || *end || points <= 0 || points > MAX_POINTS)
        return false;
    spec.points = int(points);
    for (size_t i = 2; i < fields.size(); ++i) {
        const std::string word = Trimmed(fields[i]);
        if (strcasecmp(word.c_str(), "bold") == 0)
            spec.bold = true;
        else if (strcasecmp(word.c_str(), "italic") == 0)
            spec.italic = true;
        else
            TRACE("Font %s: unknown style \"%s\" ignored\n", description, word.c_str());
    }
    return true;
}

} // namespace

HFONT a_GetFont(const char* description)
{
    FontSpec spec;
    if (!description || !ParseFont(description, spec)) {
        TRACE("Font \"%s\" is not \"face,points[,bold][,italic]\"\n", description ? description : "");
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_fontMutex);
    std::unique_ptr<QFont>& font = g_fonts[Describe(spec)];
    if (!font) {
        font = std::make_unique<QFont>(a_AnsiToQString(spec.face), spec.points);
        font->setBold(spec.bold);
        font->setItalic(spec.italic);
    }
    return font.get();
}

std::string a_GetFontString(HFONT font)
{
    if (!font)
        return {};
    FontSpec spec{a_QStringToAnsi(font->family()), font->pointSize(), font->bold(), font->italic()};
    return Describe(spec);
}

const QBrush* a_GetObject(int n)
{
    static const QBrush brushes[] = {
        QBrush(QColor(255, 255, 206)),  // 1: edit fields and lists, light yellow
        QBrush(QColor(212, 208, 200)),  // 2: dialogs, light grey
        QBrush(QColor(0, 0, 128)),      // 3: title labels (white text), dark blue
    };
    if (n < 1 || n > int(std::size(brushes)))
        return nullptr;
    return &brushes[n - 1];
}
