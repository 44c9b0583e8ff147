#pragma once
// "Edit Textbox": a font chooser (face, style, size, colour) with a field for several lines of
// text below it. The caller fills the text before the window runs; the window takes the field's
// text back when it closes, with OK or with Cancel, and the caller decides by the result.

#include "HOSTINFO.h"
#include "wintypes.h"

#include <QDialog>
#include <QFont>

#include <string>

class QComboBox;
class QFontComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class CEditTextboxDlg : public QDialog {
public:
    // Control ids, used as the object names of the controls.
    static constexpr int IDC_FACE = 1136;
    static constexpr int IDC_STYLE = 1137;
    static constexpr int IDC_SIZE = 1138;
    static constexpr int IDC_COLOR = 1139;
    static constexpr int IDC_TEXT = 1093;

    // The longest text a caption line takes, counting line breaks and tabs as "\n" and "\t".
    static constexpr size_t TEXT_LIMIT = REQUEST_TEXT_SIZE - 1;

    // Styles in the order of the style list: bit 0 italic, bit 1 bold.
    enum Style { REGULAR, ITALIC, BOLD, BOLD_ITALIC };

    explicit CEditTextboxDlg(const QFont& record, QWidget* parent = nullptr);

    // Text in code page 1252; the field shows "Text" for an empty text.
    void SetText(const std::string& text);
    const std::string& GetText() const { return m_text; }

    // A colour that is none of the listed ones is offered as "Custom".
    void SetColor(COLORREF color);
    COLORREF GetColor() const;

    // The chosen face, size and style.
    QFont GetCurrentFont() const;

    void done(int result) override;

private:
    void BuildControls(const QFont& record);
    void ShowFont(const QFont& record);
    void UpdateOk();

    std::string m_text;
    QFontComboBox* m_face = nullptr;
    QComboBox* m_style = nullptr;
    QComboBox* m_size = nullptr;
    QComboBox* m_color = nullptr;
    QPlainTextEdit* m_edit = nullptr;
    QLabel* m_tooLong = nullptr;
    QPushButton* m_ok = nullptr;
};
