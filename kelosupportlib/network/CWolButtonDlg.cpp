/*
 * Builds and runs the Wake-on-LAN button's modeless property dialog. Open puts it under the page's
 * window. The constructor lays out the controls, fills the object combo with the page's WOLBUTTON
 * controls and shows the given button. Every push button reaches Command by the numeric id in its
 * object name. Each edit becomes a keyword line sent to the shown button's window. The button is
 * held only as a guarded window pointer and looked up again on every use, so a deleted button
 * reads as none. Select, DeleteCurrent and Release clear the button's property-window field only
 * when it points at this dialog.
 */
#include "network/CWolButtonDlg.h"

#include "CMessageBox.h"
#include "ColorConversion.h"
#include "network/FillControlCombo.h"
#include "MessageParams.h"
#include "network/WOLBUTTONPROPERTIES.h"
#include "WindowFunctions.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cstdio>
#include <type_traits>

namespace {

constexpr const char* kClassName = "WOLBUTTON";
constexpr const char* kBitmapFolder = ".\\Controls";
constexpr const char* kBitmapPrefix = "WOLBUTTON_";
const QColor kFieldColor(0xFF, 0xFF, 0xCE);

// Widgets that take a text and a parent get the text, with null taken as empty; others get only
// the parent. The object name is the decimal id, which BuildControls reads back to route button
// clicks.
template <class W>
W* Named(QWidget* parent, int id, const char* text = nullptr)
{
    W* widget = nullptr;
    if constexpr (std::is_constructible_v<W, QString, QWidget*>)
        widget = new W(a_AnsiToQString(text ? text : ""), parent);
    else
        widget = new W(parent);
    widget->setObjectName(QString::number(id));
    return widget;
}

QLabel* Heading(QWidget* parent, int id, const char* text)
{
    auto* label = Named<QLabel>(parent, id, text);
    label->setStyleSheet("color: white; background-color: rgb(64,64,128)");
    return label;
}

}  // namespace

// The module's property dialog of a button behind `window` (null for another window), and the
// button it edits: for a test that loads the module.
MODULE_EXPORT CWolButtonDlg* WolButtonDialogOfModule(QWidget* window) { return dynamic_cast<CWolButtonDlg*>(window); }
MODULE_EXPORT WOLBUTTONPROPERTIES* WolButtonDialogCurrentOfModule(const CWolButtonDlg* dialog)
{
    return dialog->Current();
}

HWND CWolButtonDlg::Open(WOLBUTTONPROPERTIES* button)
{
    // A button without a parent, or a page whose root has no window, gives no dialog.
    HOSTINFO* root = button && button->m_pParent ? a_FindRootHostinfo(button) : nullptr;
    if (!root || !root->m_hWnd) {
        TRACE("WolButton: no page window to own the property dialog\n");
        return nullptr;
    }
    // The page's window owns the dialog; it deletes itself when closed.
    auto* dialog = new CWolButtonDlg(button->m_pParent, button, root->m_hWnd);
    dialog->move(QCursor::pos());
    dialog->show();
    dialog->ShowChanged(button);
    return dialog;
}

CWolButtonDlg::CWolButtonDlg(HOSTINFO* parent, WOLBUTTONPROPERTIES* button, QWidget* owner)
    : QDialog(owner), CObjectWindow(this), m_parent(parent), m_current(button->m_hWnd)
{
    // Qt deletes the dialog after it closes, so the object made by Open needs no other owner.
    // closeEvent releases the button first.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("PushButton Class");
    BuildControls();
    FillControlCombo(m_objects, m_parent, kClassName, button);
    Fill();
    a_SubclassEditControl(m_caption);
    a_SubclassEditControl(m_confirm);
}

void CWolButtonDlg::BuildControls()
{
    auto* grid = new QGridLayout(this);
    // `row` is advanced after each filled line; lines whose heading shares the row with a button
    // advance only at that button.
    int row = 0;
    grid->addWidget(Named<QLabel>(this, 1032, "Select Control Object"), row, 0);
    m_objects = Named<QComboBox>(this, ID_OBJECTS);
    grid->addWidget(m_objects, row, 1);
    grid->addWidget(Named<QPushButton>(this, ID_DELETE, "Delete"), row++, 2);

    grid->addWidget(Heading(this, 1034, "PROPERTIES"), row++, 0, 1, 3);
    m_caption = Named<QLineEdit>(this, ID_CAPTION);
    m_confirm = Named<QLineEdit>(this, ID_CONFIRM);
    m_pressedSwatch = Named<QLabel>(this, ID_PRESSED_SWATCH);
    m_releasedSwatch = Named<QLabel>(this, ID_RELEASED_SWATCH);
    m_fontText = Named<QLabel>(this, ID_FONT_TEXT, "-");
    m_bitmapText = Named<QLabel>(this, ID_BITMAP_TEXT, "-");
    const struct {
        const char* label;
        QWidget* field;
        int chooser;  // 0: none
    } rows[] = {
        {"Caption", m_caption, 0},
        {"Confirm Text", m_confirm, 0},
        {"Textcolor when Button is pressed", m_pressedSwatch, ID_PRESSED_COLOR},
        {"Textcolor when Button is unpressed", m_releasedSwatch, ID_RELEASED_COLOR},
        {"Font", m_fontText, ID_FONT},
        {"Bitmap", m_bitmapText, ID_BITMAP},
    };
    for (const auto& line : rows) {
        grid->addWidget(new QLabel(line.label, this), row, 0);
        grid->addWidget(line.field, row, 1);
        if (line.chooser)
            grid->addWidget(Named<QPushButton>(this, line.chooser, "..."), row, 2);
        ++row;
    }
    // The heading spans two columns so the "Modify" button can take the third.
    grid->addWidget(Heading(this, 1040, "FUNCTIONS"), row, 0, 1, 2);
    grid->addWidget(Named<QPushButton>(this, ID_MODIFY_FUNCTIONS, "Modify Functions"), row++, 2);
    m_functions = Named<QListWidget>(this, ID_FUNCTIONS);
    grid->addWidget(m_functions, row++, 0, 1, 3);
    grid->addWidget(Heading(this, 1033, "CONNECTIONS"), row, 0, 1, 2);
    grid->addWidget(Named<QPushButton>(this, ID_MODIFY_CONNECTIONS, "Modify Connections"), row++, 2);
    m_connections = Named<QListWidget>(this, ID_CONNECTIONS);
    grid->addWidget(m_connections, row++, 0, 1, 3);
    grid->addWidget(Named<QPushButton>(this, ID_ADVANCED, "Advanced ..."), row, 0);
    grid->addWidget(Named<QPushButton>(this, ID_CLOSE, "Close"), row, 2);

    for (QListWidget* list : {m_functions, m_connections}) {
        QPalette palette = list->palette();
        palette.setColor(QPalette::Base, kFieldColor);
        list->setPalette(palette);
    }
    // Every push button, choosers, Delete and Close included, is connected once all are created.
    // The id comes from its object name, and clicks pass code 0.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        const int id = button->objectName().toInt();
        connect(button, &QPushButton::clicked, this, [this, id] { Command(id, 0); });
    }
    // activated is emitted only for a user's choice, not for setCurrentIndex in Select, so
    // selecting never re-enters itself.
    connect(m_objects, &QComboBox::activated, this, [this](int index) { Select(index); });
}

WOLBUTTONPROPERTIES* CWolButtonDlg::Current() const
{
    // The guarded pointer is null once the window is deleted; a_IsWindow also rejects a window the
    // framework no longer knows.
    if (!m_current || !a_IsWindow(m_current))
        return nullptr;
    HOSTINFO* object = a_GetWindowHostinfo(m_current);
    // A window whose object is not a WOLBUTTONPROPERTIES gives null.
    return dynamic_cast<WOLBUTTONPROPERTIES*>(object);
}

// ---- showing the button ---------------------------------------------------------------------

void CWolButtonDlg::Fill()
{
    WOLBUTTONPROPERTIES* button = Current();
    // Both lists are cleared before the check, so with no button they stay empty rather than
    // stale.
    m_functions->clear();
    m_connections->clear();
    if (!button)
        return;
    FillConnections(*button);
    for (const std::string& name : button->Functions())
        m_functions->addItem(a_AnsiToQString(name));
    m_caption->setText(a_AnsiToQString(button->Caption()));
    m_confirm->setText(a_AnsiToQString(button->Confirm()));
    const std::string font = a_GetFontString(button->Font());
    m_fontText->setText(font.empty() ? "-" : a_AnsiToQString(font));
    std::string bitmap = button->BitmapName();
    // Only the name after the last backslash is shown, so ".\Controls\WOLBUTTON_a.bmp" shows
    // "WOLBUTTON_a.bmp".
    if (const size_t slash = bitmap.find_last_of('\\'); slash != std::string::npos)
        bitmap.erase(0, slash + 1);
    m_bitmapText->setText(bitmap.empty() ? "-" : a_AnsiToQString(bitmap));
    m_pressedSwatch->setStyleSheet(BackgroundStyle(button->PressedColor()));
    m_releasedSwatch->setStyleSheet(BackgroundStyle(button->ReleasedColor()));
}

void CWolButtonDlg::ShowChanged(HOSTINFO* object)
{
    // A null object or a dead window keeps the current button; the dialog is refilled either way.
    if (object && a_IsWindow(object->m_hWnd))
        m_current = object->m_hWnd;
    Fill();
}

// One row per connection whose object lies under the page: the object's display name and the
// connection's member part.
void CWolButtonDlg::FillConnections(WOLBUTTONPROPERTIES& button)
{
    for (const std::string& connection : button.m_connections) {
        // A connection "Lamp.State" looks up object "Lamp" and shows its display name followed by
        // ".State". Without a dot, substr(0, npos) takes the whole text as the object name and
        // only the display name is shown.
        const size_t dot = connection.find('.');
        HOSTINFO* object = a_FindHostinfo(m_parent, connection.substr(0, dot).c_str());
        // Connections to objects not found under the page are left out of the list.
        if (!object)
            continue;
        std::string text = a_GetDisplayName(object->m_hWnd, object->GetName());
        if (dot != std::string::npos)
            text += connection.substr(dot);
        auto* item = new QListWidgetItem(a_AnsiToQString(text), m_connections);
        // The object pointer rides along as the item's user data.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(object)));
    }
}

void CWolButtonDlg::Select(int index)
{
    // The old button's field is cleared only when it points at this dialog, so a field set by
    // another dialog is left alone.
    if (WOLBUTTONPROPERTIES* old = Current(); old && old->m_hPropertyWnd == this)
        old->m_hPropertyWnd = nullptr;
    // The advanced dialog belongs to the old button, so it closes before the switch.
    CloseAdvanced();
    m_current = nullptr;
    // An index outside the combo, such as −1, leaves no button shown.
    if (index >= 0 && index < m_objects->count()) {
        auto* object = static_cast<HOSTINFO*>(m_objects->itemData(index).value<void*>());
        m_objects->setCurrentIndex(index);
        m_current = object->m_hWnd;
        object->m_hPropertyWnd = this;
    }
    Fill();
}

// ---- commands -------------------------------------------------------------------------------

LRESULT CWolButtonDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // As Win32 packs WM_COMMAND, the low word is the control id and the high word is the
        // notification code. For example, MAKEWPARAM(IDOK, 0) posted by DeleteCurrent arrives as
        // id IDOK, code 0, and closes the dialog.
        Command(int(wParam & 0xFFFF), UINT((wParam >> 16) & 0xFFFF));
        return 0;
    case WM_APP_CHANGED:
        ShowChanged(a_ChangedObject(lParam));
        // The change is passed on so an open advanced dialog refreshes too.
        if (m_advanced)
            SendMessage(m_advanced, message, wParam, lParam);
        return 0;
    case WM_APP_CONTROLKIND:
        // The shown button's window answers the control-kind query; with none the answer is 0.
        return m_current ? SendMessage(m_current, message, wParam, lParam) : 0;
    default:
        return 0;
    }
}

void CWolButtonDlg::Command(int id, UINT code)
{
    switch (id) {
    case ID_CAPTION:
        // The caption and confirm lines start with "*", and so does the bitmap line; the colour
        // and font lines do not.
        EditKey(m_caption, "caption", code);
        break;
    case ID_CONFIRM:
        EditKey(m_confirm, "confirm", code);
        break;
    case ID_PRESSED_COLOR:
    case ID_RELEASED_COLOR:
        ChooseColor(id == ID_PRESSED_COLOR);
        break;
    case ID_FONT:
        ChooseFont();
        break;
    case ID_BITMAP:
        ChooseBitmap();
        break;
    case ID_MODIFY_FUNCTIONS:
        // The page's window opens the parameter dialog for the button named in the
        // "*parameterdlg=" line.
        if (WOLBUTTONPROPERTIES* button = Current(); button && a_FindRootHostinfo(button)->m_hWnd)
            a_SendLine(a_FindRootHostinfo(button)->m_hWnd, (std::string("*parameterdlg=") + button->GetName()).c_str());
        break;
    case ID_MODIFY_CONNECTIONS:
        if (WOLBUTTONPROPERTIES* button = Current())
            a_ConnectionDlg(1, m_parent, button);
        break;
    case ID_ADVANCED:
        OpenAdvanced();
        break;
    case ID_DELETE:
        DeleteCurrent();
        break;
    case IDOK:
    case IDCANCEL:
    case ID_CLOSE:
        close();
        break;
    default:
        break;
    }
}

// Enter gives the edit's text to the button; Escape puts the button's back.
void CWolButtonDlg::EditKey(QLineEdit* edit, const char* keyword, UINT code)
{
    WOLBUTTONPROPERTIES* button = Current();
    if (!button)
        return;
    // Notification codes other than Enter and Escape are ignored.
    if (code == EDIT_NOTIFY_ENTER)
        SendToCurrent(std::string("*") + keyword + "=" + a_QStringToAnsi(edit->text()));
    else if (code == EDIT_NOTIFY_ESCAPE)
        edit->setText(a_AnsiToQString(edit == m_caption ? button->Caption() : button->Confirm()));
}

void CWolButtonDlg::ChooseColor(bool pressed)
{
    WOLBUTTONPROPERTIES* button = Current();
    if (!button)
        return;
    COLORREF color = pressed ? button->PressedColor() : button->ReleasedColor();
    // A line is sent only when the chooser reports a choice, with the colour written by
    // ColorrefText.
    if (a_PopupChooseColor(this, &color))
        SendToCurrent(std::string(pressed ? "textcolorwhenpressed=" : "textcolorwhenunpressed=") +
                      ColorrefText(color));
}

void CWolButtonDlg::ChooseFont()
{
    WOLBUTTONPROPERTIES* button = Current();
    std::string font;
    // Nothing is sent when no button is shown or the font chooser reports no choice.
    if (button && a_PopupChooseFont(this, button->Font(), font))
        SendToCurrent("font=" + font);
}

void CWolButtonDlg::ChooseBitmap()
{
    WOLBUTTONPROPERTIES* button = Current();
    if (!button)
        return;
    POPUPSTRUCT popup;
    popup.hOwner = this;
    // snprintf cuts a long name to szText and always ends it, so the picture view gets a
    // terminated start text.
    snprintf(popup.szText, sizeof popup.szText, "%s", button->BitmapName().c_str());
    // The bitmap is sent only when the view succeeds and reports result 1.
    if (a_PopupBitmapView(&popup, kBitmapFolder, kBitmapPrefix, 1) && popup.nResult == 1)
        SendToCurrent(std::string("*bitmap=") + popup.szText);
}

void CWolButtonDlg::OpenAdvanced()
{
    WOLBUTTONPROPERTIES* button = Current();
    // At most one advanced dialog is open, and only for a shown button.
    if (!button || m_advanced)
        return;
    // The framework's dialog keeps itself in the button's field; this dialog stays the button's.
    m_advanced = a_PropertyDlg(1, m_parent, button);
    button->m_hPropertyWnd = this;
}

void CWolButtonDlg::CloseAdvanced()
{
    if (m_advanced)
        m_advanced->close();
    m_advanced = nullptr;
}

void CWolButtonDlg::DeleteCurrent()
{
    WOLBUTTONPROPERTIES* button = Current();
    if (!button)
        return;
    // The field is cleared and the advanced dialog closed before the window goes. The index is
    // taken before m_current is reset.
    button->m_hPropertyWnd = nullptr;
    CloseAdvanced();
    const int index = m_objects->currentIndex();
    m_current = nullptr;
    delete button->m_hWnd;  // the window deletes its control
    m_objects->removeItem(index);
    // With no objects left, IDOK is posted, so the dialog closes after this command returns rather
    // than during it.
    if (m_objects->count() == 0) {
        PostMessage(this, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
        return;
    }
    // The next object takes the deleted one's index, or the last if it was last. For example,
    // deleting index 2 of 3 leaves 2 items and selects index 1.
    Select(std::min(index, m_objects->count() - 1));
}

void CWolButtonDlg::SendToCurrent(const std::string& line) const
{
    // With no button shown, the line is dropped.
    if (m_current)
        a_SendLine(m_current, line.c_str());
}

void CWolButtonDlg::closeEvent(QCloseEvent* event)
{
    // Release runs before the base close while the button can still be reached, so its field stops
    // pointing at a dialog about to be deleted.
    Release();
    QDialog::closeEvent(event);
}

void CWolButtonDlg::Release()
{
    CloseAdvanced();
    if (WOLBUTTONPROPERTIES* button = Current(); button && button->m_hPropertyWnd == this)
        button->m_hPropertyWnd = nullptr;
}
