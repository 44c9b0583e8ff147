#pragma once
// The Wake-on-LAN buttons' own property dialog "PushButton Class": one button of the page at a
// time (chosen in its combo box), its caption, question, colours, font and bitmap, and its
// functions and connections. Every change goes to the button as a keyword line. Modeless; the
// button is looked up through its window, so a button deleted meanwhile is simply not changed.

#include "basalt.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class WOLBUTTONPROPERTIES;

class CWolButtonDlg : public QDialog, public CObjectWindow {
public:
    // Control ids (object names).
    enum : int {
        ID_CLOSE = 8,
        ID_ADVANCED = 5,
        ID_FONT = 6,
        ID_PRESSED_COLOR = 1000,
        ID_CONNECTIONS = 1001,
        ID_CAPTION = 1002,
        ID_CONFIRM = 1003,
        ID_PRESSED_SWATCH = 1004,
        ID_RELEASED_SWATCH = 1005,
        ID_FUNCTIONS = 1006,
        ID_RELEASED_COLOR = 1008,
        ID_FONT_TEXT = 1014,
        ID_BITMAP_TEXT = 1015,
        ID_BITMAP = 1016,
        ID_OBJECTS = 1026,
        ID_MODIFY_CONNECTIONS = 1030,
        ID_MODIFY_FUNCTIONS = 1031,
        ID_DELETE = 40001,
    };

    // The dialog of `button`, owned by the page (the root's window), shown at the cursor; null
    // (traced) when the page has no window.
    static HWND Open(WOLBUTTONPROPERTIES* button);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The button the dialog shows; null when none (or its window is gone).
    WOLBUTTONPROPERTIES* Current() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CWolButtonDlg(HOSTINFO* parent, WOLBUTTONPROPERTIES* button, QWidget* owner);
    void BuildControls();
    void Fill();
    // Shows the object whose value changed (the one it names when its window is alive).
    void ShowChanged(HOSTINFO* object);
    void FillConnections(WOLBUTTONPROPERTIES& button);
    void Select(int index);
    void Command(int id, UINT code);
    void EditKey(QLineEdit* edit, const char* keyword, UINT code);
    void ChooseColor(bool pressed);
    void ChooseFont();
    void ChooseBitmap();
    void OpenAdvanced();
    void DeleteCurrent();
    void CloseAdvanced();
    void SendToCurrent(const std::string& line) const;
    void Release();

    HOSTINFO* m_parent;
    QPointer<QWidget> m_current;   // the shown button's window
    QPointer<QWidget> m_advanced;  // the framework's property dialog opened from here
    QComboBox* m_objects = nullptr;
    QLineEdit* m_caption = nullptr;
    QLineEdit* m_confirm = nullptr;
    QLabel* m_pressedSwatch = nullptr;
    QLabel* m_releasedSwatch = nullptr;
    QLabel* m_fontText = nullptr;
    QLabel* m_bitmapText = nullptr;
    QListWidget* m_functions = nullptr;
    QListWidget* m_connections = nullptr;
};
