#pragma once
// The About box: product name, version and build, and the hidden module listing that a double
// click on the picture opens.

#include <QDialog>

#include <string>

class QLabel;
class QPlainTextEdit;

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // The listing's text: the program with its build, then one line per loaded module whose
    // fnCallback answers message 13 with a version text.
    static std::string BuildModuleListing();
    // Opens the listing at a screen point, or shows and focuses it again when it is open.
    void ShowModuleListing(QPoint at);
    QPlainTextEdit* GetModuleListing() const { return m_listing; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QLabel* m_picture;
    QPlainTextEdit* m_listing = nullptr;
};
