/*
 * Runs a tool window that lists the objects in a root HOSTINFO's table, filtered by keyword text
 * and optionally by window class, and unfolds each object's keywords into a tree as items expand.
 * Selecting a tree item fills the list with the matching keywords of objects in the chosen scope.
 * Dragging a tree keyword or list rows onto a window sends that window function or connection
 * lines. Each item stores its object pointer and table key, and LiveObject or LiveRowObject checks
 * that pair against the table before use, deleting the items of objects that have gone. The last
 * window rectangle and the filter text outlive each dialog in file-level globals, and
 * g_openDialogs lists the open dialogs.
 */
#include "CParameterDialog.h"

#include "MessageParams.h"
#include "ObjectWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

using namespace ParameterDialogRules;

namespace {

constexpr int OBJECT_ROLE = Qt::UserRole;     // HOSTINFO* of an object item or a row
constexpr int PATH_ROLE = Qt::UserRole + 1;   // its key in the root's table
constexpr int IMAGE_ROLE = Qt::UserRole + 2;  // 0 closed folder, 1 open folder, 2 keyword
// Indices into Image's icon table; values below KEYWORD_IMAGE mark folders.
constexpr int CLOSED_FOLDER = 0;
constexpr int OPEN_FOLDER = 1;
constexpr int KEYWORD_IMAGE = 2;
// The rectangle used when none has been remembered yet.
constexpr QRect DEFAULT_RECT{0, 0, 480, 480};
constexpr QColor BACKGROUND{255, 255, 206};
constexpr int LIST_COLUMN_WIDTH = 220;
// The drag label sits this far right of and below the cursor.
constexpr QPoint DRAG_IMAGE_OFFSET{12, 12};

// Kept for the program's run: the last window rectangle (frame position, inner size) and the
// filter text.
QRect g_lastRect;
QString g_filterText;
// Dialogs that are open; touched on the user-interface thread only.
std::vector<CParameterDialog*> g_openDialogs;

const QIcon& Image(int image)
{
    // Built once, on the first call, from the application style, so a QApplication must exist by
    // then; image must be 0, 1 or 2.
    static const QIcon icons[] = {QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon),
                                  QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon),
                                  QApplication::style()->standardIcon(QStyle::SP_FileIcon)};
    return icons[image];
}

void SetImage(QTreeWidgetItem* item, int image)
{
    // The index is also stored in IMAGE_ROLE, so the expand and collapse handlers can tell folders
    // from keywords.
    item->setData(0, IMAGE_ROLE, image);
    item->setIcon(0, Image(image));
}

void SendLine(QWidget* window, const std::string& line)
{
    if (!window)
        return;
    // A line longer than LINE_PIECE_SIZE is traced and dropped, not cut.
    if (line.size() > LINE_PIECE_SIZE) {
        TRACE("Functions & Connections: line not sent, over %zu characters\n", LINE_PIECE_SIZE);
        return;
    }
    std::string copy = line;
    a_SendLine(window, copy.c_str());
}

std::string WindowText(QWidget* window)
{
    return window ? a_QStringToAnsi(window->windowTitle()) : std::string();
}

DropTarget TargetOf(DropKind kind, QWidget* window)
{
    if (!window)
        return DropTarget::Nothing;
    // ClassifyDrop decides from the drop kind, whether the window has a hostinfo, and the window's
    // title.
    return ClassifyDrop(kind, a_GetWindowHostinfo(window) != nullptr, WindowText(window));
}

std::unique_ptr<QLabel> MakeDragImage(const QString& text)
{
    // The label has no parent and is shown beside the cursor at once; the caller owns it.
    auto image = std::make_unique<QLabel>(text, nullptr,
                                          Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    image->adjustSize();
    image->move(QCursor::pos() + DRAG_IMAGE_OFFSET);
    image->show();
    return image;
}

}  // namespace

const char* const* ParameterDialogSettings::AskKeywordList(HWND window)
{
    const char* const* list = nullptr;
    // The request carries the address of `list`, which starts null; the answer is the value the
    // message returns.
    return a_PointerOf<const char* const>(a_SendPointer(window, WM_APP_KEYWORDLIST, TYPE_TEXT, &list));
}

// The object's keyword array, valid until it is asked again; null when it offers none.
const char* const* CParameterDialog::KeywordArrayOf(HOSTINFO* object) const
{
    // An object without a window is asked nothing.
    if (!object || !object->m_hWnd)
        return nullptr;
    return m_settings.keywords(object->m_hWnd);
}

std::optional<KeywordList> CParameterDialog::KeywordsOf(HOSTINFO* object) const
{
    const char* const* answer = KeywordArrayOf(object);
    if (!answer)
        return std::nullopt;
    KeywordList keywords;
    // The array ends at a null pointer; each entry before it is copied.
    for (; *answer; ++answer)
        keywords.emplace_back(*answer);
    return keywords;
}

// ---- opening and closing ------------------------------------------------------------------------

CParameterDialog* CParameterDialog::Open(HOSTINFO* root, const ParameterDialogSettings& settings)
{
    auto* dialog = new CParameterDialog(root, settings);  // deletes itself when closed
    dialog->show();
    return dialog;
}

void CParameterDialog::CloseAll(HOSTINFO* root)
{
    // The loop runs over a copy, so closing dialogs does not disturb it.
    for (CParameterDialog* dialog : OpenDialogs()) {
        if (dialog->m_root != root)
            continue;
        // Nothing of the old contents may be reached until the window is gone.
        dialog->m_tree->clear();
        dialog->m_list->clear();
        dialog->close();
    }
}

std::vector<CParameterDialog*> CParameterDialog::OpenDialogs()
{
    return g_openDialogs;
}

void CParameterDialog::ForgetRemembered()
{
    // The next dialog opens at DEFAULT_RECT with an empty filter.
    g_lastRect = QRect();
    g_filterText.clear();
}

CParameterDialog::CParameterDialog(HOSTINFO* root, const ParameterDialogSettings& settings)
    : QDialog(nullptr, Qt::Tool), m_root(root), m_settings(settings)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(a_AnsiToQString(m_settings.caption));
    BuildControls();
    // The first dialog opens at DEFAULT_RECT; later dialogs open at the last remembered rectangle.
    if (g_lastRect.isEmpty())
        g_lastRect = DEFAULT_RECT;
    resize(g_lastRect.size());
    move(g_lastRect.topLeft());
    // Connect comes after this setText, so no refill runs here; FillTree runs once at the end.
    m_filter->setText(g_filterText);
    // The first button, the selected object only, starts checked.
    m_scopes[0]->setChecked(true);
    Connect();
    // The dialog is listed before the connection below can ever call CloseAll.
    g_openDialogs.push_back(this);
    // The objects are reached through the root: the dialog goes with the root's window.
    if (m_root && m_root->m_hWnd)
        connect(m_root->m_hWnd, &QObject::destroyed, this, [this] { CloseAll(m_root); });
    FillTree();
}

CParameterDialog::~CParameterDialog()
{
    // Unlists the dialog and ends any drag still under way: the override cursor, the list drag and
    // the mouse grab.
    std::erase(g_openDialogs, this);
    if (m_treeDragImage || m_listDragSource)
        QApplication::restoreOverrideCursor();
    if (m_listDragSource)
        a_EndDragList(m_listDragSource);
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

void CParameterDialog::BuildControls()
{
    m_filterLabel = new QLabel(QStringLiteral("Filter:"), this);
    m_filterLabel->setGeometry(8, 12, 40, 20);
    m_filter = new QLineEdit(this);
    m_filter->setMaxLength(int(FILTER_LIMIT));
    m_filter->setGeometry(52, 10, 200, 22);
    if (const QBrush* editBrush = a_GetObject(1)) {  // the framework's edit-field brush
        QPalette editColours = m_filter->palette();
        editColours.setBrush(QPalette::Base, *editBrush);
        m_filter->setPalette(editColours);
    }
    m_matchCase = new QCheckBox(QStringLiteral("Match Case"), this);
    m_matchCase->setGeometry(264, 10, 120, 22);
    m_scopeBox = new QGroupBox(QStringLiteral("List following Object types"), this);
    m_scopeBox->setGeometry(8, 40, 300, 100);
    const char* scopeTexts[] = {"Only device of selected keyword", "Devices of same class",
                                "All devices with selected keyword"};
    // In CurrentScope, button 1 reads as SameClass and button 2 as AllObjects; anything else is
    // SelectedObject.
    for (int i = 0; i < 3; ++i) {
        m_scopes[i] = new QRadioButton(QString::fromLatin1(scopeTexts[i]), m_scopeBox);
        m_scopes[i]->setGeometry(10, 22 + 24 * i, 280, 22);
    }
    QPalette colours;
    colours.setColor(QPalette::Base, BACKGROUND);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setPalette(colours);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QString::number(m_settings.listId));
    m_list->setHeaderLabels({QStringLiteral("Objects")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setPalette(colours);
    m_list->header()->resizeSection(0, LIST_COLUMN_WIDTH);
    // The tree's viewport, the list and the list's viewport send their events to eventFilter,
    // which starts and ends the drags.
    for (QWidget* watched : {static_cast<QWidget*>(m_tree->viewport()), static_cast<QWidget*>(m_list->viewport()),
                             static_cast<QWidget*>(m_list)})
        watched->installEventFilter(this);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    // Not auto-default, so Enter never presses Close; keyPressEvent accepts the dialog instead.
    m_close->setAutoDefault(false);
    m_close->resize(75, 23);
}

void CParameterDialog::Connect()
{
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Only the first FILTER_LIMIT characters are kept; every change refills the tree and
        // empties the list.
        g_filterText = text.left(int(FILTER_LIMIT));
        FillTree();
    });
    connect(m_matchCase, &QCheckBox::clicked, this, [this] { FillTree(); });
    // A scope change refills the list only when a tree item is selected, and selects no row.
    for (QRadioButton* scope : m_scopes)
        connect(scope, &QRadioButton::clicked, this, [this] {
            if (m_tree->currentItem())
                FillList(false);
        });
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnItemExpanded(item); });
    // Collapsing turns an open folder back into a closed one; keyword items keep their image.
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) {
        if (item->data(0, IMAGE_ROLE).toInt() < KEYWORD_IMAGE)
            SetImage(item, CLOSED_FOLDER);
    });
    // A new current item refills the list and selects the row that names its ancestors.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { FillList(true); });
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QTreeWidgetItem* item = m_tree->itemAt(at);
        if (!item)
            return;
        m_tree->setCurrentItem(item);  // refills the list, which drops the item when its object has gone
        if (m_tree->currentItem() != item || !OffersFunctionStructure(item))
            return;
        // The QPointer turns null if the dialog is deleted while the menu is open.
        QPointer<CParameterDialog> alive(this);
        QMenu menu(this);
        QAction* structure = menu.addAction(QStringLiteral("Function Structure ON/OFF"));
        if (menu.exec(m_tree->viewport()->mapToGlobal(at)) == structure && alive)
            OnFunctionStructure(item);
    });
}

QRadioButton* CParameterDialog::ScopeButton(Scope scope) const
{
    // The Scope values from SelectedObject on must follow the button order.
    return m_scopes[int(scope) - int(Scope::SelectedObject)];
}

// ---- layout ------------------------------------------------------------------------------------

void CParameterDialog::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // Only moves and resizes while the dialog is visible are stored for the next dialog.
    Remember();
}

void CParameterDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Remember();
    LayOut();
}

void CParameterDialog::Remember()
{
    if (isVisible())
        g_lastRect = QRect(pos(), size());
}

void CParameterDialog::LayOut()
{
    const int w = width();
    const int h = height();
    // The tree and the list split the width at the middle with a gap between them: a 480 by 480
    // dialog gives the tree x 8 to 236 and the list x 244 to 472, both y 148 to 440.
    m_tree->setGeometry(QRect(QPoint(8, 148), QPoint(w / 2 - 4, h - 40)));
    m_list->setGeometry(QRect(QPoint(w / 2 + 4, 148), QPoint(w - 8, h - 40)));
    // The single column fills the list's visible width.
    m_list->header()->resizeSection(0, m_list->viewport()->width());
    m_close->move(w / 2 - m_close->width() / 2, h - 34);
}

// Enter closes like the hidden "Ok"; Escape like "Close".
void CParameterDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- tree and list -----------------------------------------------------------------------------

KeywordFilter CParameterDialog::Filter() const
{
    // Every dialog filters by g_filterText, which is the text last typed in any open dialog.
    return {a_QStringToAnsi(g_filterText), m_matchCase->isChecked()};
}

Scope CParameterDialog::CurrentScope() const
{
    if (m_scopes[1]->isChecked())
        return Scope::SameClass;
    return m_scopes[2]->isChecked() ? Scope::AllObjects : Scope::SelectedObject;
}

void CParameterDialog::FillTree()
{
    // Both views are emptied first, because the list rows follow the old tree's selection.
    m_tree->clear();
    m_list->clear();
    CHashTable<HOSTINFO*>* table = Table();
    if (!table)
        return;
    const KeywordFilter filter = Filter();
    QList<QTreeWidgetItem*> items;
    for (auto* entry = table->GetFirst(); entry; entry = entry->next) {
        HOSTINFO* object = entry->value;
        // With a window class set, null entries and objects of any other class are left out.
        if (!m_settings.windowClass.empty() &&
            (!object || a_GetWindowClassName(object->m_hWnd) != m_settings.windowClass))
            continue;
        const char* const* keywords = KeywordArrayOf(object);
        // An object shows only when it offers keywords and at least one of them passes the filter;
        // this also rules out null objects.
        if (!keywords || !filter.AnyPasses(keywords))
            continue;
        auto* item = new QTreeWidgetItem({a_AnsiToQString(a_GetDisplayName(object->m_hWnd, entry->key))});
        item->setData(0, OBJECT_ROLE, QVariant::fromValue(static_cast<void*>(object)));
        // The table key is kept so LiveObject can check later that the key still maps to this
        // pointer.
        item->setData(0, PATH_ROLE, QByteArray(entry->key));
        SetImage(item, CLOSED_FOLDER);
        // The empty child makes the item expandable; OnItemExpanded replaces it.
        item->addChild(new QTreeWidgetItem);  // placeholder
        items.append(item);
    }
    m_tree->addTopLevelItems(items);
}

void CParameterDialog::OnItemExpanded(QTreeWidgetItem* item)
{
    if (item->data(0, IMAGE_ROLE).toInt() < KEYWORD_IMAGE)
        SetImage(item, OPEN_FOLDER);
    // The path is read before LiveObject, which deletes the whole object item, this item included,
    // when its object has gone.
    const std::string path = PathOf(item);
    HOSTINFO* object = LiveObject(item);
    if (!object)
        return;
    // Earlier children are replaced on each expansion, whether they are the placeholder or
    // keywords from before.
    qDeleteAll(item->takeChildren());
    const std::optional<KeywordList> keywords = KeywordsOf(object);
    if (!keywords)
        return;
    // ExpandChildren turns the keywords under this path into child keywords and groups; each group
    // gets its own placeholder.
    for (const TreeChild& child : ExpandChildren(*keywords, path, Filter())) {
        QTreeWidgetItem* added = AddChild(item, item->childCount(), child.text, child.group);
        if (child.group)
            added->addChild(new QTreeWidgetItem);
    }
}

QTreeWidgetItem* CParameterDialog::AddChild(QTreeWidgetItem* parent, int index, const std::string& text, bool group)
{
    auto* child = new QTreeWidgetItem({a_AnsiToQString(text)});
    SetImage(child, group ? CLOSED_FOLDER : KEYWORD_IMAGE);
    parent->insertChild(index, child);
    return child;
}

void CParameterDialog::FillList(bool selectionChanged)
{
    m_list->clear();
    QTreeWidgetItem* selected = m_tree->currentItem();
    if (!selected)
        return;
    // When the object has gone, LiveObject deletes the selected item's object item and the list
    // stays empty.
    HOSTINFO* source = LiveObject(selected);
    CHashTable<HOSTINFO*>* table = Table();
    if (!source || !table)
        return;
    const std::string text = TextOf(selected);
    const std::string sourceClass = a_GetWindowClassName(source->m_hWnd);
    const KeywordFilter filter = Filter();
    const Scope scope = CurrentScope();
    QList<QTreeWidgetItem*> rows;
    for (auto* entry = table->GetFirst(); entry; entry = entry->next) {
        HOSTINFO* object = entry->value;
        // InScope gets whether the entry is the selected object and whether its class equals the
        // selected object's class.
        if (!InScope(scope, object == source, object && a_GetWindowClassName(object->m_hWnd) == sourceClass))
            continue;
        const std::optional<KeywordList> keywords = KeywordsOf(object);
        if (!keywords)
            continue;
        std::string name;
        for (const std::string& keyword : *keywords) {
            // Each keyword that passes the filter and matches the selected text becomes a row of
            // its own, so one object can give several rows.
            if (!filter.Passes(keyword) || !ListMatches(keyword, text))
                continue;
            // The display name is looked up once per object, at its first matching keyword.
            if (name.empty())
                name = a_GetDisplayName(object->m_hWnd, entry->key);
            auto* row = new QTreeWidgetItem({a_AnsiToQString(RowText(name, keyword, text))});
            row->setData(0, OBJECT_ROLE, QVariant::fromValue(static_cast<void*>(object)));
            row->setData(0, PATH_ROLE, QByteArray(entry->key));
            rows.append(row);
        }
    }
    m_list->addTopLevelItems(rows);
    if (!selectionChanged)
        return;
    // On a new selection, the first row whose text equals the selected item's ancestor path,
    // ignoring case, becomes current.
    const QString wanted = a_AnsiToQString(AncestorsOf(selected));
    for (QTreeWidgetItem* row : rows) {
        if (row->text(0).compare(wanted, Qt::CaseInsensitive) == 0) {
            m_list->setCurrentItem(row);
            break;
        }
    }
}

// ---- items and their objects --------------------------------------------------------------------

// The root's own table; an object without one (a station) stands for the table of its tree's root.
CHashTable<HOSTINFO*>* CParameterDialog::Table() const
{
    if (!m_root)
        return nullptr;
    if (CHashTable<HOSTINFO*>* own = m_root->GetHostinfoTable())
        return own;
    HOSTINFO* top = a_FindRootHostinfo(m_root);
    // A root that is its tree's own root and has no table gives null.
    return top && top != m_root ? top->GetHostinfoTable() : nullptr;
}

CParameterDialog::ObjectRef CParameterDialog::RefOf(const QTreeWidgetItem* item)
{
    // The pointer travels as a void* in a QVariant; the key is its table path.
    return {static_cast<HOSTINFO*>(item->data(0, OBJECT_ROLE).value<void*>()),
            item->data(0, PATH_ROLE).toByteArray().toStdString()};
}

QTreeWidgetItem* CParameterDialog::ObjectItemOf(QTreeWidgetItem* item)
{
    while (item && item->parent())
        item = item->parent();
    return item;
}

bool CParameterDialog::IsInTable(const ObjectRef& ref) const
{
    CHashTable<HOSTINFO*>* table = Table();
    // An object is live only while its key still maps to the very same pointer; a key now holding
    // another object counts as gone.
    return ref.object && table && table->Find(ref.path.c_str()) == ref.object;
}

HOSTINFO* CParameterDialog::LiveObject(QTreeWidgetItem* item)
{
    QTreeWidgetItem* objectItem = ObjectItemOf(item);
    if (!objectItem)
        return nullptr;
    const ObjectRef ref = RefOf(objectItem);
    if (IsInTable(ref))
        return ref.object;
    // Deleting the object item deletes all its children, which may include the item passed in;
    // callers must not touch it after a null result.
    delete objectItem;
    return nullptr;
}

HOSTINFO* CParameterDialog::LiveRowObject(QTreeWidgetItem* row)
{
    const ObjectRef ref = RefOf(row);
    if (IsInTable(ref))
        return ref.object;
    // The row is deleted here, so callers must not touch it after a null result.
    delete row;
    return nullptr;
}

std::string CParameterDialog::TextOf(const QTreeWidgetItem* item)
{
    return a_QStringToAnsi(item->text(0));
}

std::string CParameterDialog::PathOf(const QTreeWidgetItem* item)
{
    std::vector<std::string> texts;
    // The loop stops below the object item, so the path starts at the object's first child level.
    for (; item && item->parent(); item = item->parent())
        texts.insert(texts.begin(), TextOf(item));
    return JoinPath(texts);
}

std::string CParameterDialog::AncestorsOf(const QTreeWidgetItem* item)
{
    std::vector<std::string> texts;
    // Unlike PathOf, this leaves out the item's own text and includes the top-level object item.
    for (item = item->parent(); item; item = item->parent())
        texts.insert(texts.begin(), TextOf(item));
    return JoinPath(texts);
}

// ---- function structure -------------------------------------------------------------------------

bool CParameterDialog::OffersFunctionStructure(const QTreeWidgetItem* item) const
{
    // Never offered on object items: only on groups, which have children, and on keywords whose
    // text contains a dot.
    return item && item->parent() && (item->childCount() > 0 || item->text(0).contains('.'));
}

void CParameterDialog::OnFunctionStructure(QTreeWidgetItem* item)
{
    if (!OffersFunctionStructure(item))
        return;
    // A group is flattened into keywords; a plain keyword is regrouped.
    if (item->childCount() > 0)
        FlattenGroup(item);
    else
        RegroupKeyword(item);
}

void CParameterDialog::FlattenGroup(QTreeWidgetItem* item)
{
    // LiveObject may delete the whole object item, item included.
    HOSTINFO* object = LiveObject(item);
    if (!object)
        return;
    const std::string path = PathOf(item);
    const std::string text = TextOf(item);
    QTreeWidgetItem* parent = item->parent();
    // The group's place is read before it is deleted, so the flattened keywords go where it stood.
    int index = parent->indexOfChild(item);
    delete item;
    const std::optional<KeywordList> keywords = KeywordsOf(object);
    if (!keywords)
        return;
    KeywordList siblings;
    for (int i = 0; i < parent->childCount(); ++i)
        siblings.push_back(TextOf(parent->child(i)));
    QTreeWidgetItem* first = nullptr;
    for (const std::string& flat : ParameterDialogRules::FlattenGroup(*keywords, path, text, Filter(), siblings)) {
        // Each keyword goes in at the next place, so they keep their order.
        QTreeWidgetItem* added = AddChild(parent, index++, flat, false);
        if (!first)
            first = added;
    }
    // The first keyword becomes current, which refills the list.
    if (first)
        m_tree->setCurrentItem(first);
}

void CParameterDialog::RegroupKeyword(QTreeWidgetItem* item)
{
    QTreeWidgetItem* parent = item->parent();
    KeywordList siblings;
    for (int i = 0; i < parent->childCount(); ++i)
        siblings.push_back(TextOf(parent->child(i)));
    const Regrouping regroup = ParameterDialogRules::RegroupKeyword(siblings, parent->indexOfChild(item));
    // Deleting from the back keeps the lower indices valid as long as the removed indices ascend.
    for (auto at = regroup.removed.rbegin(); at != regroup.removed.rend(); ++at)
        delete parent->takeChild(*at);
    // Only when both the regrouping and the settings allow reuse does the sibling just before the
    // place serve as the group; otherwise a new group goes in at the place.
    QTreeWidgetItem* group = regroup.reuse && m_settings.reuseGroupBefore
                                 ? parent->child(regroup.place - 1) : AddChild(parent, regroup.place, regroup.group, true);
    // A group without children gets a placeholder so it can expand.
    if (group->childCount() == 0)
        group->addChild(new QTreeWidgetItem);
    m_tree->setCurrentItem(group);
    // setExpanded(true) on an item that is already expanded emits no itemExpanded signal, so the
    // group is refilled directly.
    if (group->isExpanded())
        OnItemExpanded(group);
    else
        group->setExpanded(true);
}

// ---- drags and drops ----------------------------------------------------------------------------

std::string CParameterDialog::SelectedKeyword() const
{
    QTreeWidgetItem* item = m_tree->currentItem();
    return item ? TextOf(item) : std::string();
}

bool CParameterDialog::BeginTreeDrag(QTreeWidgetItem* item)
{
    if (!item)
        return false;
    m_tree->setCurrentItem(item);
    // Only a keyword item that is still current after the list refill can be dragged; groups are
    // refused.
    if (m_tree->currentItem() != item || item->childCount() > 0)
        return false;
    m_treeDragImage = MakeDragImage(item->text(0));
    // The grab sends the release to mouseReleaseEvent wherever it happens.
    if (isVisible())
        grabMouse();
    return true;
}

bool CParameterDialog::EndTreeDrag(QWidget* target)
{
    if (!m_treeDragImage)
        return false;
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    m_treeDragImage.reset();
    QApplication::restoreOverrideCursor();
    DropKeyword(target);
    return true;
}

bool CParameterDialog::BeginListDrag()
{
    if (!a_BeginDragList(m_list))
        return false;
    // The source stays set until EndListDrag succeeds or the destructor runs.
    m_listDragSource = m_list;
    return true;
}

bool CParameterDialog::EndListDrag(QWidget* target)
{
    if (!m_listDragSource || !a_EndDragList(m_listDragSource))
        return false;
    m_listDragSource = nullptr;
    QApplication::restoreOverrideCursor();
    DropRows(target);
    return true;
}

Qt::CursorShape CParameterDialog::DropCursor(DropKind kind, QWidget* target)
{
    return TargetOf(kind, target) == DropTarget::Nothing ? Qt::ForbiddenCursor : Qt::DragCopyCursor;
}

void CParameterDialog::DropKeyword(QWidget* target)
{
    const std::string keyword = SelectedKeyword();
    if (keyword.empty())
        return;
    // Onto an object window, the keyword is merged into that window's function; onto a functions
    // window, the function line goes to that window's parent.
    switch (TargetOf(DropKind::TreeKeyword, target)) {
    case DropTarget::ObjectWindow:
        AddFunction(target, keyword);
        break;
    case DropTarget::FunctionsWindow:
        SendLine(target->parentWidget(), "*function=" + keyword);
        break;
    default:
        break;
    }
}

void CParameterDialog::DropRows(QWidget* target)
{
    const DropTarget kind = TargetOf(DropKind::ListRows, target);
    if (kind == DropTarget::Nothing)
        return;
    // This is empty when no tree item is current.
    const std::string keyword = SelectedKeyword();
    // Rows in list order; rows of objects that have gone are dropped.
    QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // Sorting by top-level index sends the rows in list order.
    std::sort(selected.begin(), selected.end(), [this](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return m_list->indexOfTopLevelItem(a) < m_list->indexOfTopLevelItem(b);
    });
    std::vector<std::pair<ObjectRef, std::string>> rows;
    for (QTreeWidgetItem* row : selected) {
        // LiveRowObject deletes rows of gone objects, so such a row is not used again.
        if (HOSTINFO* object = LiveRowObject(row))
            rows.push_back({{object, RefOf(row).path}, TextOf(row)});
    }
    if (kind == DropTarget::ObjectWindow) {
        if (!keyword.empty())
            AddFunction(target, keyword);
        for (const auto& [ref, text] : rows) {
            // The target's hostinfo is fetched again for each row; once the target has none, the
            // remaining rows are not sent.
            HOSTINFO* targetObject = a_GetWindowHostinfo(target);
            if (!targetObject)
                return;
            if (!IsInTable(ref))
                continue;  // gone while the lines before were handled
            // With nameAfterDisplayName set, the source object's display name goes into the
            // connection name.
            const std::string display =
                m_settings.nameAfterDisplayName ? a_GetDisplayName(ref.object->m_hWnd) : std::string();
            const std::string name = ObjectConnectionName(ref.path, display, text);
            // AddConnection works on the target's m_connections, and one connection line is sent
            // per row.
            SendLine(target, "*connection=" + a_BuildString(AddConnection(targetObject->m_connections, name)));
        }
        return;
    }
    // For a functions window, both lines go to its parent: the function first, then one connection
    // line for all rows, with a key suffix taken from the target's title.
    QWidget* owner = target->parentWidget();
    if (!keyword.empty())
        SendLine(owner, "*function=" + keyword);
    CStringList names;
    for (const auto& [ref, text] : rows)
        names.push_back(ListConnectionName(ref.path, text));
    SendLine(owner, "*connection" + ConnectionsSuffix(WindowText(target)) + "=" + a_BuildString(names));
}

void CParameterDialog::AddFunction(QWidget* target, const std::string& keyword)
{
    char function[] = "function";
    // A REQ_FIND on the "function" field comes first; the same request is then reused for the
    // REQ_GET.
    REQUESTITEM request{REQ_FIND, 0, TYPE_TEXT, 0, function, nullptr, 0};
    a_SendWindowRequest(target, &request);
    char value[REQUEST_TEXT_SIZE] = {};
    // The value is read into a zeroed buffer; when the get fails, nothing is sent.
    request.dwOperation = REQ_GET;
    request.pValue = value;
    if (!a_SendWindowRequest(target, &request))
        return;
    // The last byte is forced to zero so the text ends inside the buffer even when the window
    // filled all of it.
    value[sizeof value - 1] = '\0';
    // Nothing is sent when MergedFunction gives no value.
    if (const std::optional<std::string> merged = MergedFunction(value, keyword))
        SendLine(target, "*function=" + *merged);
}

// ---- mouse -------------------------------------------------------------------------------------

void CParameterDialog::ShowDragCursor(DropKind kind, const QPoint& globalPos)
{
    const QCursor cursor(DropCursor(kind, QApplication::widgetAt(globalPos)));
    // An existing override is changed in place, so a single restoreOverrideCursor at the end of
    // the drag undoes it.
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(cursor);
    else
        QApplication::setOverrideCursor(cursor);
}

void CParameterDialog::mouseMoveEvent(QMouseEvent* event)
{
    // During a tree drag the label follows the cursor, and the cursor shows whether the widget
    // below takes the drop.
    if (m_treeDragImage) {
        m_treeDragImage->move(event->globalPosition().toPoint() + DRAG_IMAGE_OFFSET);
        ShowDragCursor(DropKind::TreeKeyword, event->globalPosition().toPoint());
    }
    QDialog::mouseMoveEvent(event);
}

void CParameterDialog::mouseReleaseEvent(QMouseEvent* event)
{
    // EndTreeDrag returns at once when no tree drag is under way.
    if (event->button() == Qt::LeftButton)
        EndTreeDrag(QApplication::widgetAt(event->globalPosition().toPoint()));
    QDialog::mouseReleaseEvent(event);
}

void CParameterDialog::StartDragIfMoved(DropKind kind, QMouseEvent* event)
{
    // A drag starts once the left button has moved at least startDragDistance from the press,
    // measured as a Manhattan length: a press at (10,10) and a move to (12,11) give 3, below a
    // distance of 10.
    if (!m_pressAt || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - *m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    const QPoint at = *m_pressAt;
    // The press is forgotten, so one press starts at most one drag.
    m_pressAt.reset();
    if (kind == DropKind::TreeKeyword)
        BeginTreeDrag(m_tree->itemAt(at));
    else
        BeginListDrag();
}

bool CParameterDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Events from the list and from its viewport both count as list drags.
    const DropKind kind = watched == m_tree->viewport() ? DropKind::TreeKeyword : DropKind::ListRows;
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Presses on the list widget itself are skipped; the press point comes from the two
        // viewports.
        if (mouse->button() == Qt::LeftButton && watched != m_list)
            m_pressAt = mouse->position().toPoint();
        break;
    case QEvent::MouseMove:
        // While a list drag runs, moves are consumed and the cursor is set for the widget under
        // the pointer.
        if (m_listDragSource && a_DragMoveList(m_listDragSource)) {
            ShowDragCursor(DropKind::ListRows, mouse->globalPosition().toPoint());
            return true;
        }
        if (watched != m_list)
            StartDragIfMoved(kind, mouse);
        break;
    case QEvent::MouseButtonRelease:
        // Any release ends the wait for a drag to start.
        m_pressAt.reset();
        if (mouse->button() == Qt::LeftButton && m_listDragSource &&
            EndListDrag(QApplication::widgetAt(mouse->globalPosition().toPoint())))
            return true;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
