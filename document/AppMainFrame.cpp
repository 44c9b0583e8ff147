/*
 * Owns the workspace main frame so the document side can create, wire and tear it down. Connect
 * gives the frame the document as root object, the version and the command and update handlers,
 * and links idle processing, last-project storage, the event logger and the invalidation window
 * back to the document. Create builds the frame's windows and installs the client widget.
 */
#include "AppMainFrame.h"

#include "CPNDoc.h"

#include "../workspace/CMainFrame.h"

#include <QStatusBar>

AppMainFrame::AppMainFrame(bool embedded) : m_frame(std::make_unique<CMainFrame>(embedded)) {}

AppMainFrame::~AppMainFrame() = default;

QMainWindow* AppMainFrame::GetWindow() const
{
    return m_frame.get();
}

void AppMainFrame::Connect(CPNDoc& document, const std::string& version, COMMANDHANDLER command,
                           UPDATEHANDLER update)
{
    CMainFrame* frame = m_frame.get();
    CPNDoc* doc = &document;
    frame->SetRootObject(doc);
    frame->SetProgramVersion(version);
    frame->SetIdleHandler([doc] { doc->ProcessIdle(); });
    frame->SetStoreLastProjectHandler([doc](BOOL store) { doc->StoreLastProject(store != FALSE); });
    frame->SetAdministratorCheck([] { return true; });  // until users log in
    frame->SetCommandHandler(std::move(command));
    frame->SetUpdateHandler(std::move(update));
    doc->SetStartWithLastProject([frame] { return frame->GetStartWithLastProject() != FALSE; });
    doc->SetEventLogger(frame->GetEventLogger());
    // The frame is the window the document sends its invalidations to.
    doc->m_hInvalidateWnd = frame;
}

bool AppMainFrame::Create(CPNDoc& document, QWidget* client)
{
    // Owns the client widget until the frame takes it, so a failed OnCreate deletes it instead of
    // leaking it.
    std::unique_ptr<QWidget> area(client);
    if (m_frame->OnCreate() != 0)
        return false;
    m_frame->setCentralWidget(area.release());  // in place of the frame's empty client area
    // The options as "Kelo.INI" set them.
    document.SetLoggingOptions(*m_frame->GetLoggingFlags());
    return true;
}

void AppMainFrame::ApplyStatusBarFont(QWidget* widget) const
{
    if (widget)
        widget->setFont(m_frame->statusBar()->font());
}

void AppMainFrame::Destroy()
{
    m_frame->OnDestroy();
}
