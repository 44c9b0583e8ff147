#pragma once
// A single-line edit whose value counts only when the user commits it. Typing changes what the
// field shows; Enter or Tab commits the shown text and tells the owner; Escape, or leaving the
// field, brings the committed text back. Every text set from outside (SetWindowText, setText)
// is committed at once and tells nobody.
//
// The owner hears of a commit twice: WM_COMMAND (control id in the low word, code 0 as for a
// button click, lParam this control) sent to the parent window when that is an object window,
// and the committed() signal. The control id is the number in the object name.
//
// Enter, Escape and Tab are the field's own: a dialog around it never sees them, so they press
// no default button, close nothing and move no focus.

#include <QLineEdit>
#include <QString>

#include <string>

class CParamEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CParamEdit(QWidget* parent = nullptr);

    // Text in the Windows code page; becomes the committed text.
    void SetWindowText(const std::string& text);

signals:
    // The user committed the shown text (Enter or Tab), after the parent was told.
    void committed();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Commit();
    void Restore();
    void OnTextChanged(const QString& text);

    QString m_committed;
    bool m_userEdit = false;  // the text change under way comes from the user
};
