#pragma once
// A plain frame holding one text-file view: the "Errors" window.

#include <QMainWindow>

class CTextFileView;

class CContainerFrameWnd : public QMainWindow {
public:
    static constexpr const char* ERRORS_TITLE = "Errors";

    explicit CContainerFrameWnd(const QString& title = ERRORS_TITLE, QWidget* parent = nullptr);
    CTextFileView* GetView() const { return m_view; }

private:
    CTextFileView* m_view;  // owned as the central widget
};
