// The framework's choosers of a colour, a font and a picture. Tests answer them through a
// handler, as they answer message boxes.

#include "ColorConversion.h"
#include "PopupEdit.h"
#include "basalt.h"

#include <QColorDialog>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace {

// Guards the test handler. Ask copies the handler under the lock and calls it outside the lock, so
// a handler may set a handler itself without deadlock.
std::mutex g_mutex;
CHOOSERHANDLER g_handler;

std::string Lower(std::string text)
{
    // Each character is converted through unsigned char, since tolower on a negative char is
    // undefined.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The picture files of the folder whose names begin with the prefix (either case), sorted.
std::vector<std::string> PicturesOf(const std::string& folder, const std::string& prefix)
{
    static const char* const kExtensions[] = {".bmp", ".png", ".jpg", ".jpeg", ".gif"};
    std::vector<std::string> names;
    std::error_code error;
    // The iterator takes the error code, so an unreadable folder yields an empty list instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(a_MapPath(folder), error)) {
        const std::string name = entry.path().filename().string();
        const std::string extension = Lower(entry.path().extension().string());
        // Both the name and the prefix are lowered before comparing, and an empty prefix matches
        // every name.
        if (entry.is_regular_file(error) && Lower(name).rfind(Lower(prefix), 0) == 0 &&
            std::find(std::begin(kExtensions), std::end(kExtensions), extension) != std::end(kExtensions))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> AskColor(const CHOOSERREQUEST& request, HWND owner)
{
    unsigned value = 0;
    // The current text is read as hex. For example, "0x00ff0000" becomes blue through ToQColor,
    // while text that cannot be parsed leaves 0, which is black.
    sscanf(request.current.c_str(), "%x", &value);
    const QColor chosen = QColorDialog::getColor(ToQColor(value), owner);
    // Cancel gives an invalid colour, and so no answer.
    if (!chosen.isValid())
        return std::nullopt;
    return ColorrefText(ToColorref(chosen));
}

std::optional<std::string> AskFont(const CHOOSERREQUEST& request, HWND owner)
{
    HFONT current = a_GetFont(request.current.c_str());
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, current ? *current : QFont(), owner);
    if (!ok)
        return std::nullopt;
    // Only the family, point size, bold and italic are passed on; any other chosen attributes are
    // dropped from the described font.
    QFont described(chosen.family(), chosen.pointSize());
    described.setBold(chosen.bold());
    described.setItalic(chosen.italic());
    return a_GetFontString(&described);
}

std::optional<std::string> AskPicture(const CHOOSERREQUEST& request, HWND owner)
{
    QDialog dialog(owner);
    dialog.setWindowTitle("Bitmap");
    auto* list = new QListWidget(&dialog);
    for (const std::string& name : request.choices)
        list->addItem(a_AnsiToQString(name));
    const auto current = std::find(request.choices.begin(), request.choices.end(), request.current);
    if (current != request.choices.end())
        list->setCurrentRow(int(current - request.choices.begin()));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    dialog.move(QCursor::pos());
    // Cancel, or OK with no row selected, gives no answer.
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return std::nullopt;
    return a_QStringToAnsi(list->currentItem()->text());
}

std::optional<std::string> Ask(const CHOOSERREQUEST& request, HWND owner)
{
    CHOOSERHANDLER handler;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        handler = g_handler;
    }
    // A handler set by a test answers in place of any dialog.
    if (handler)
        return handler(request);
    switch (request.kind) {
    case ChooserKind::Color:
        return AskColor(request, owner);
    case ChooserKind::Font:
        return AskFont(request, owner);
    case ChooserKind::Picture:
        return AskPicture(request, owner);
    }
    // Reached only for a kind outside the three cases.
    return std::nullopt;
}

}  // namespace

CHOOSERHANDLER a_SetChooserHandler(CHOOSERHANDLER handler)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // The swap hands back the previous handler, so the caller can restore it afterwards.
    std::swap(g_handler, handler);
    return handler;
}

BOOL a_PopupChooseColor(HWND owner, COLORREF* color)
{
    if (!color)
        return FALSE;
    const auto chosen = Ask({ChooserKind::Color, ColorrefText(*color), {}}, owner);
    unsigned value = 0;
    if (!chosen || sscanf(chosen->c_str(), "%x", &value) != 1)
        return FALSE;
    *color = value & 0x00FFFFFF;
    return TRUE;
}

BOOL a_PopupChooseFont(HWND owner, HFONT current, std::string& chosen)
{
    const auto answer = Ask({ChooserKind::Font, a_GetFontString(current), {}}, owner);
    // A font text that a_GetFont cannot read is refused, and chosen is left unchanged.
    if (!answer || !a_GetFont(answer->c_str()))
        return FALSE;
    chosen = *answer;
    return TRUE;
}

BOOL a_PopupBitmapView(POPUPSTRUCT* popup, const char* folder, const char* prefix, int)
{
    if (!popup)
        return FALSE;
    // nResult stays 0 unless a valid pick was written into the popup; every path past the null
    // check returns TRUE.
    popup->nResult = 0;
    std::string base = folder ? folder : "";
    // A leading ".\" is dropped, so ".\pics" becomes "pics", which is also the prefix of the path
    // written back.
    if (base.rfind(".\\", 0) == 0)
        base.erase(0, 2);
    std::string current = popup->szText;
    if (const size_t slash = current.find_last_of("\\/"); slash != std::string::npos)
        current.erase(0, slash + 1);
    CHOOSERREQUEST request{ChooserKind::Picture, current, PicturesOf(base, prefix ? prefix : "")};
    const auto chosen = Ask(request, popup->hOwner);
    if (!chosen)
        return TRUE;
    // An answer that is not among the offered names, which a test handler can give, is traced and
    // ignored.
    if (std::find(request.choices.begin(), request.choices.end(), *chosen) == request.choices.end()) {
        TRACE("bitmap view: \"%s\" is none of the pictures offered\n", chosen->c_str());
        return TRUE;
    }
    // With no folder the bare name is kept; otherwise base "pics" and "a.bmp" give "pics\a.bmp".
    const std::string path = base.empty() ? *chosen : base + "\\" + *chosen;
    if (!a_FillPopupText(*popup, path))
        return TRUE;
    popup->nResult = 1;
    return TRUE;
}
