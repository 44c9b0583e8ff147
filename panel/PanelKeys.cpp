/*
 * Maps browser key names to Qt key codes: the fixed table first, then F1 to F24, then a single
 * printable character by its upper case; any other name gives Qt::Key_unknown.
 */
#include "PanelKeys.h"

#include <QString>

#include <unordered_map>

namespace {

const std::unordered_map<std::string, int>& NamedKeys()
{
    // The space bar's name is a single space.
    static const std::unordered_map<std::string, int> keys = {
        {"Enter", Qt::Key_Return},      {"Tab", Qt::Key_Tab},          {"Backspace", Qt::Key_Backspace},
        {"Escape", Qt::Key_Escape},     {"Delete", Qt::Key_Delete},    {"Insert", Qt::Key_Insert},
        {"ArrowLeft", Qt::Key_Left},    {"ArrowRight", Qt::Key_Right}, {"ArrowUp", Qt::Key_Up},
        {"ArrowDown", Qt::Key_Down},    {"Home", Qt::Key_Home},        {"End", Qt::Key_End},
        {"PageUp", Qt::Key_PageUp},     {"PageDown", Qt::Key_PageDown}, {"Shift", Qt::Key_Shift},
        {"Control", Qt::Key_Control},   {"Alt", Qt::Key_Alt},          {"Meta", Qt::Key_Meta},
        {"CapsLock", Qt::Key_CapsLock}, {" ", Qt::Key_Space},          {"ContextMenu", Qt::Key_Menu},
    };
    return keys;
}

}  // namespace

int PanelKeyCode(const std::string& name)
{
    if (const auto named = NamedKeys().find(name); named != NamedKeys().end())
        return named->second;
    // Two or three characters, F and no leading zero: "F5" gives Key_F1 + 4, while "F0", "F05",
    // "F25" and "Fx" fall through to unknown.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' && name[1] != '0') {
        bool number = false;
        const int n = QString::fromStdString(name.substr(1)).toInt(&number);
        if (number && n >= 1 && n <= 24)
            return Qt::Key_F1 + n - 1;
    }
    // A key that types one character: Qt names it by its upper case.
    const QString text = QString::fromStdString(name);
    // E.g. "a" gives 'A', which is Qt::Key_A; a name longer than one UTF-16 unit or a non-printing
    // character is unknown.
    if (text.size() == 1 && text[0].isPrint())
        return text[0].toUpper().unicode();
    return Qt::Key_unknown;
}
