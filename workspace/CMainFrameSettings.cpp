// CMainFrame: the settings file "Kelo.INI" (its lines arrive as WM_APP_LINE and are written back
// from the keyword table) and the settings it holds, the window placement among them.

#include "CMainFrame.h"

#include "CDocumentHost.h"
#include "CPartialFile.h"
#include "MainFrameKeywords.h"
#include "basalt.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Without a stored placement the window is maximised; un-maximised it takes this share of the
// screen, centred.
constexpr double FIRST_START_SHARE = 0.9;

// Writes the lines under a temporary name beside `path`, then puts them in its place. A file made
// new is 0666 less the umask, as any file the program makes.
bool WriteLines(const std::string& path, const std::vector<std::string>& lines)
{
    CPartialFile partial;
    FILE* file = partial.CreateBeside(path, 0666) ? partial.Stream() : nullptr;
    if (!file)
        return false;
    bool ok = true;
    for (const std::string& line : lines)
        ok = ok && fprintf(file, "%s\r\n", line.c_str()) >= 0;
    return ok && partial.Commit(path);
}

}  // namespace

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_APP_LINE:
        return OnLoadKeyword(wParam, a_LineText(lParam));
    case WM_CLOSE:
        close();
        return 0;
    case WM_COMMAND:
        OnCommand(UINT(wParam & 0xFFFF));
        return 0;
    default:
        return 0;
    }
}

LRESULT CMainFrame::OnLoadKeyword(WPARAM loadCode, const char* line)
{
    if (!line)
        return 0;
    std::string keyword, value;
    a_GetKeyword(line, keyword);
    a_GetParameter(line, value);
    keyword.resize(std::min(keyword.size(), REQUEST_TEXT_SIZE - 1));
    std::vector<char> buffer(REQUEST_TEXT_SIZE, '\0');
    snprintf(buffer.data(), buffer.size(), "%s", value.c_str());

    int row = FindMainFrameKeyword(keyword.c_str());
    const MAINFRAMEKEYWORD& entry = MainFrameKeywords()[row];
    if (!entry.handler) {
        TRACE("Not implemented %s\n", line);
        return 1;
    }
    REQUESTITEM request;
    request.dwOperation = 2;
    request.dwIndex = uint32_t(row);
    request.dwType = 11;
    request.dwLoadCode = uint32_t(loadCode);
    request.pValue = buffer.data();
    if (!entry.handler(&request, this)) {
        TRACE("Error reading line %s\n", line);
        return 0;
    }
    return 1;
}

// Written to a temporary file that replaces the old one, so a failed write never leaves an
// empty or half file behind.
void CMainFrame::SaveSettings()
{
    std::vector<std::string> lines;
    const MAINFRAMEKEYWORD* table = MainFrameKeywords();
    for (int row = 0; row < MainFrameKeywordCount(); ++row) {
        const MAINFRAMEKEYWORD& entry = table[row];
        if (!entry.handler || !(entry.flags & KW_SAVED))
            continue;
        std::vector<char> value(REQUEST_TEXT_SIZE, '\0');
        REQUESTITEM request;
        request.dwOperation = 1;
        request.dwIndex = uint32_t(row);
        request.dwType = 11;
        request.pValue = value.data();
        entry.handler(&request, this);
        lines.push_back(std::string(entry.keyword) + "=" + value.data());
    }
    if (!WriteLines(a_MakeFullPathName(nullptr, SETTINGS_FILE), lines))
        TRACE("Kelo.INI not written: %s\n", strerror(errno));
}

QSize CMainFrame::VirtualScreenSize() const
{
    if (m_virtualScreen.isValid() && !m_virtualScreen.isEmpty())
        return m_virtualScreen;
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry().size() : QSize(1024, 768);
}

std::string CMainFrame::GetHostRectText() const
{
    if (!m_everShown)
        return m_hostRectRead;
    if (isMaximized())
        return std::string();
    QRect r = geometry();
    char text[64];
    snprintf(text, sizeof text, "%d,%d,%dx%d", r.x(), r.y(), r.width(), r.height());
    return text;
}

// No placement stored (a first start) or none but "maximised": maximised, over most of the screen
// when un-maximised or where no window manager maximises.
void CMainFrame::PlaceMaximised()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QRect normal(QPoint(0, 0), available.size() * FIRST_START_SHARE);
    normal.moveCenter(available.center());
    setGeometry(normal);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void CMainFrame::SetHostRect(const char* text)
{
    m_hostRectGiven = true;
    m_hostRectRead = text ? text : "";
    HOSTRECT rect;
    if (!ParseHostRect(text, rect)) {
        PlaceMaximised();
        return;
    }
    QSize screen = VirtualScreenSize();
    rect = ClampHostRect(rect, screen.width(), screen.height());
    setWindowState(windowState() & ~Qt::WindowMaximized);
    setGeometry(rect.x, rect.y, rect.width, rect.height);
}

void CMainFrame::SetLoggingFlags(uint32_t bits)
{
    m_logging = bits;
    if (m_loggingChanged)
        m_loggingChanged(m_logging);
}

BOOL CMainFrame::GetLogOption(int n) const
{
    return n >= 0 && n < 8 && getonebit(&m_logging, n) ? TRUE : FALSE;
}

void CMainFrame::SetStartWithLastProject(BOOL on)
{
    m_bStartWithLastProject = on ? TRUE : FALSE;
    if (m_storeLastProject)
        m_storeLastProject(m_bStartWithLastProject);
}

HOSTINFO* CMainFrame::GetDocHostinfo() const
{
    return m_root;
}
