/*
 * Drives the file browser control. OnCreate builds a Qt icon list over a CFileBrowserModel that
 * reads m_folder, and the keyword handlers act on both. Setting `dir` restarts the folder and
 * refreshes the list. A double click calls Open, which enters a folder and refreshes. `open` hands
 * every selected entry lying in the start folder to the parent as a play line. A further keyword
 * looks up the outside player's window by its title at each request and shows or hides it. The
 * view and model exist only after OnCreate, so the methods that touch them check for null first.
 */
#include "remote/FILEBROWSERPROPERTIES.h"

#include "remote/CClickForwarder.h"
#include "CDesktopWindows.h"
#include "remote/CFileBrowserModel.h"
#include "CommonRow.h"
#include "KeloBitmap.h"
#include "TextRequest.h"

#include <QItemSelectionModel>
#include <QListView>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kInterval = 250;
constexpr int kIconSize = 32;
constexpr const char* kFolderPicture = "./Bitmaps/folder.png";
constexpr const char* kFilePicture = "./Bitmaps/audiofile.png";

QIcon IconOf(const CSharedBitmap& bitmap)
{
    // An empty shared bitmap gives a null icon, which the model turns into no decoration.
    if (!bitmap)
        return {};
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter dc(&pixmap);
    const KeloBitmap* picture = bitmap.Picture();
    // Scales the whole picture into the transparent 32×32 pixmap.
    picture->Draw(dc, RECT{0, 0, kIconSize, kIconSize}, RECT{0, 0, picture->GetWidth(), picture->GetHeight()});
    return QIcon(pixmap);
}

}  // namespace

// Binds each static handler into the generic KeywordRow for this control type, so each table entry
// stays one line.
template <BOOL (*Handler)(REQUESTITEM*, FILEBROWSERPROPERTIES*)>
constexpr auto Row = &KeywordRow<FILEBROWSERPROPERTIES, Handler>;

const CONTROLKEYWORD FILEBROWSERPROPERTIES::s_keywords[] = {
    CommonRow::Nothing,
    CommonRow::BackgroundColor,
    CommonRow::Bitmap,
    CommonRow::Caption,
    {"dir", Row<&DirRow>, KW_SAVED},
    CommonRow::Font,
    CommonRow::Interval,
    CommonRow::Layer,
    CommonRow::Level,
    {"open", Row<&OpenRow>, KW_RUNTIME},
    {"showwinamp", Row<&ShowWinampRow>, KW_RUNTIME},
    {"size", Row<&SizeRow>, KW_SAVED},
    CommonRow::TextColor,
    CommonRow::End,
};

const CUserControl::Keywords FILEBROWSERPROPERTIES::KEYWORDS{s_keywords, Lookup::Linear,
                                                             "Filebrowser Keyword not found: %s\n"};

FILEBROWSERPROPERTIES::FILEBROWSERPROPERTIES() : CUserControl(KEYWORDS)
{
    m_dwTimer = kInterval;
    SetDefaultFont("Tahoma,8");
}

FILEBROWSERPROPERTIES::~FILEBROWSERPROPERTIES() = default;

void FILEBROWSERPROPERTIES::OnCreate(const CREATESTRUCT& cs)
{
    m_folderPicture = CSharedBitmap(kFolderPicture);
    m_filePicture = CSharedBitmap(kFilePicture);
    m_list = new QListView(m_hWnd);  // owned by the control's window
    // The model keeps a reference to m_folder. It is a child of the list, so it goes when the list
    // goes.
    m_model = new CFileBrowserModel(m_folder, m_list);
    m_model->SetIcons(IconOf(m_folderPicture), IconOf(m_filePicture));
    m_list->setModel(m_model);
    m_list->setViewMode(QListView::IconMode);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setMovement(QListView::Static);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setIconSize(QSize(kIconSize, kIconSize));
    // Uniform sizes let the view measure one item for all. The grid is 96×72: three icon widths
    // wide, and two icon heights plus 8 tall for the wrapped name.
    m_list->setUniformItemSizes(true);
    m_list->setWordWrap(true);
    m_list->setGridSize(QSize(kIconSize * 3, kIconSize * 2 + 8));
    // One pixel inset on each side, clamped so a control under 2 pixels gives a zero size instead
    // of a negative one; SizeRow keeps the same inset.
    m_list->setGeometry(1, 1, std::max(0, cs.cx - 2), std::max(0, cs.cy - 2));
    m_list->setFont(m_hWnd->font());
    m_list->show();
    // A double click on any row goes to Open, and Enter refuses files, so a double-clicked file
    // changes nothing.
    QObject::connect(m_list, &QListView::doubleClicked, [this](const QModelIndex& index) { Open(index.row()); });
    new CClickForwarder(m_list->viewport(), m_hWnd);  // owned by the viewport
}

void FILEBROWSERPROPERTIES::PaintFace(QPainter& dc, const QSize& client)
{
    // Only the control's own bitmap is painted here; the list draws itself as a child widget.
    if (const KeloBitmap* bitmap = Bitmap())
        bitmap->Draw(dc, 0, 0);
}

void FILEBROWSERPROPERTIES::Open(int row)
{
    // An invalid index has row -1, which would wrap when cast to size_t, so it is rejected first.
    // The list refreshes only when Enter changed the folder.
    if (row >= 0 && m_folder.Enter(size_t(row)))
        FillList();
}

void FILEBROWSERPROPERTIES::Select(int row, bool selected)
{
    if (m_list)
        m_list->selectionModel()->select(m_model->index(row),
                                         selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

// A new folder is shown from its first row, whatever the list showed before.
void FILEBROWSERPROPERTIES::FillList()
{
    if (!m_model)
        return;
    m_model->Reload();
    m_list->scrollToTop();
}

void FILEBROWSERPROPERTIES::PlaySelected()
{
    if (!m_list || !m_pParent)
        return;
    // Rows are visited in order and the selection model is asked for each, so entries go out in
    // row order, not in the order they were clicked.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (!m_list->selectionModel()->isRowSelected(row))
            continue;
        // An entry that leads outside the start folder once its links are followed is traced and
        // skipped; the other selected entries still go.
        if (!m_folder.IsInside(size_t(row))) {
            TRACE("file browser: %s leads outside %s, not played\n", m_folder.PathOf(size_t(row)).c_str(),
                  m_folder.Start().c_str());
            continue;
        }
        // Each entry becomes its own "doc*play=<path>" line. Folder entries inside the start
        // folder go too, because nothing here checks an entry's kind.
        const std::string line = "doc*play=" + m_folder.PathOf(size_t(row));
        a_LoadLine(m_pParent, line.c_str());
    }
}

// The folder as `dir` set it, then each folder entered below it: after a '\' in a relative
// folder (the form of a project's paths), after a '/' in an absolute one.
std::string FILEBROWSERPROPERTIES::CurrentDir() const
{
    // Example: m_dir "music" and Below "pop/new" give "music\pop\new"; m_dir "/srv/music/" gives
    // "/srv/music/pop/new".
    std::string below = m_folder.Below();
    if (below.empty() || m_dir.empty())
        return m_dir;
    const char separator = m_dir.front() == '/' ? '/' : '\\';
    std::replace(below.begin(), below.end(), '/', separator);
    const bool ended = m_dir.back() == '/' || m_dir.back() == '\\';
    return ended ? m_dir + below : m_dir + separator + below;
}

// ---- keywords -------------------------------------------------------------------------------

BOOL FILEBROWSERPROPERTIES::DirRow(REQUESTITEM* request, FILEBROWSERPROPERTIES* control)
{
    if (IsTextGet(request))
        return PutText(request, control->CurrentDir());
    if (!IsTextSet(request))
        return 0;
    control->m_dir = LineSafe(TextOf(request));
    // A folder not starting with '/' is mapped through a_MapPath before browsing, while m_dir
    // keeps the text as set, so `dir` reads back in the same form. An empty folder is passed to
    // SetStart unmapped.
    const bool relative = !control->m_dir.empty() && control->m_dir.front() != '/';
    control->m_folder.SetStart(relative ? a_MapPath(control->m_dir) : control->m_dir);
    control->FillList();
    return 1;
}

BOOL FILEBROWSERPROPERTIES::OpenRow(REQUESTITEM* request, FILEBROWSERPROPERTIES* control)
{
    // Reading `open` always gives empty text.
    if (IsTextGet(request))
        return PutText(request, "");
    // Any int or text set plays the selection, whatever its value.
    if (request->dwOperation != REQ_SET || (request->dwType != TYPE_INT && request->dwType != TYPE_TEXT))
        return 0;
    control->PlaySelected();
    return 1;
}

// The player's window is looked for at every request: the player may start, end or be
// restarted at any time.
BOOL FILEBROWSERPROPERTIES::ShowWinampRow(REQUESTITEM* request, FILEBROWSERPROPERTIES* control)
{
    // Without a value buffer nothing can be read or compared, so the request returns 0.
    if (!request->pValue)
        return 0;
    CDesktopWindows& desktop = control->Desktop();
    const DESKTOPWINDOW player = desktop.Find(PLAYER_TITLE);
    const bool shown = player && desktop.IsShown(player);
    if (request->dwOperation == REQ_GET) {
        if (request->dwType == TYPE_INT) {
            int& held = *static_cast<int*>(request->pValue);
            // Returns 0 when the held value already matches. Otherwise it writes the new value and
            // returns 1. Example: held 1 with the window hidden becomes 0, and the call returns 1.
            return held == int(shown) ? 0 : (held = int(shown), 1);
        }
        if (request->dwType == TYPE_TEXT) {
            const char* text = shown ? "1" : "0";
            // The text form does the same: PutText runs only when the buffer differs from "0" or
            // "1".
            return std::strcmp(static_cast<const char*>(request->pValue), text) == 0 ? 0 : PutText(request, text);
        }
        return 0;
    }
    // Without the player window, a set does nothing.
    if (request->dwOperation != REQ_SET || !player)
        return 0;
    if (request->dwType == TYPE_INT) {
        const int value = *static_cast<const int*>(request->pValue);
        // An int set acts only on a change of state: hiding a shown window or showing a hidden
        // one. Otherwise it returns 0.
        if (value == 0 && shown)
            return desktop.Hide(player);
        if (value != 0 && !shown)
            return desktop.Show(player);
        return 0;
    }
    if (request->dwType != TYPE_TEXT)
        return 0;
    const std::string value = TextOf(request);
    // Text accepts exactly "0" and "1"; "1" uses ShowOnTop where an int set uses Show. Any other
    // text returns 0.
    if (value == "0")
        return desktop.Hide(player);
    if (value == "1")
        return desktop.ShowOnTop(player);
    return 0;
}

CDesktopWindows& FILEBROWSERPROPERTIES::Desktop()
{
    if (!m_desktop)
        m_desktop = CreateDesktopWindows();
    return *m_desktop;
}

BOOL FILEBROWSERPROPERTIES::SizeRow(REQUESTITEM* request, FILEBROWSERPROPERTIES* control)
{
    // Reads back as "WxH" from m_rcPosition. Example: left 10, right 210, top 5, bottom 105 give
    // "200x100".
    const RECT& rect = control->m_rcPosition;
    if (IsTextGet(request)) {
        char text[32];
        std::snprintf(text, sizeof text, "%dx%d", int(rect.right - rect.left), int(rect.bottom - rect.top));
        return PutText(request, text);
    }
    if (!IsTextSet(request))
        return 0;
    int width = 0;
    int height = 0;
    // Both numbers must parse and be non-negative, or nothing changes; the request still returns 1
    // either way.
    if (std::sscanf(TextOf(request), "%dx%d", &width, &height) == 2 && width >= 0 && height >= 0) {
        control->SetSize(width, height);
        if (control->m_list)
            control->m_list->resize(std::max(0, width - 2), std::max(0, height - 2));
    }
    return 1;
}
