/*
 * Create builds the topmost tool frame, shows it, loads the whole file into its view and wraps the
 * frame in a CErrorsWindow handle. The handle holds the frame through a QPointer, so once Qt
 * deletes the closed frame (WA_DeleteOnClose) every member sees null. IsWindow then reports false,
 * GetFrame returns null, and AppendNewText and the destructor do nothing.
 */
#include "CErrorsWindow.h"

#include "CContainerFrameWnd.h"
#include "CTextFileView.h"
#include "CommandIds.h"
#include "FrameArtwork.h"

std::unique_ptr<CTextFileWindow> CErrorsWindow::Create(FILE* file)
{
    auto* frame = new CContainerFrameWnd(CContainerFrameWnd::ERRORS_TITLE);
    frame->setWindowFlags(Qt::Window | Qt::Tool | Qt::WindowStaysOnTopHint);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setGeometry(0, 0, WIDTH, HEIGHT);
    frame->setWindowIcon(LoadIconResource(IDI_ERRORS));
    frame->show();
    frame->GetView()->LoadFile(file);
    return std::unique_ptr<CTextFileWindow>(new CErrorsWindow(frame));
}

CErrorsWindow::CErrorsWindow(CContainerFrameWnd* frame) : m_frame(frame) {}

CErrorsWindow::~CErrorsWindow()
{
    // data() is null once Qt has deleted the closed frame, and deleting null does nothing.
    delete m_frame.data();
}

// A closed window is deleted later; from the moment it is closed it counts as gone.
bool CErrorsWindow::IsWindow() const { return m_frame && m_frame->isVisible(); }

CContainerFrameWnd* CErrorsWindow::GetFrame() const { return m_frame.data(); }

void CErrorsWindow::AppendNewText()
{
    if (m_frame)
        m_frame->GetView()->AppendNewText();
}
