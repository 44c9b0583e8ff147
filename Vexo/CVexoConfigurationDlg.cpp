/*
 * Builds and runs the configuration page as a thin view over CVexoConfigurationPresenter. The
 * widgets are made once, user edits are forwarded to the presenter, and the page then re-reads
 * what it shows through ShowSelection, ShowPanel and ShowStatus. Slot views are kept in a map
 * keyed by each unit's presenter, so SyncViews can reuse, create and delete them after any change
 * to the units. Window messages from the host bring timer ticks, requests, dropped lines and the
 * views' notices about selection, cell changes and menus. A process-wide menu script can stand in
 * for the interactive slot menu.
 */
#include "CVexoConfigurationDlg.h"

#include "CParamEdit.h"
#include "CParameterDialog.h"
#include "CVexoBaseDlg.h"
#include "CVexoManager.h"
#include "CVexoNameList.h"
#include "CVexoPalette.h"
#include "MessageParams.h"
#include "VexoParameterDialog.h"
#include "VexoControlType.h"
#include "VexoFittedText.h"
#include "VexoTreeEntry.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace {

constexpr QRect Place(int x, int y, int width, int height) { return QRect(x, y, width, height); }

// Captions and header bars the page paints itself.
struct Caption {
    QRect place;
    const char* text;
    bool bar;
};
constexpr Caption kCaptions[] = {
    {Place(0, 196, 185, 15), "REMOTE CAN BUS", true},      {Place(0, 218, 112, 15), "CAN ADDRESS", false},
    {Place(0, 243, 112, 15), "BAUD RATE", false},          {Place(0, 302, 239, 15), "PROPERTIES", true},
    {Place(252, 302, 215, 15), "FUNCTIONS", true},         {Place(471, 302, 215, 15), "CONNECTIONS", true},
    {Place(0, 328, 330, 15), "SELECT VEXO CONTROL", false}, {Place(0, 360, 330, 15), "BUTTON TYPE", false},
    {Place(0, 392, 330, 15), "LABEL", false},
};

constexpr int kControlsLeft = 135;  // the property panel's controls
constexpr int kAddressLeft = 116;   // the CAN address and baud rate

// Applied through the page's style sheet to every line edit, list and combo box on it.
const QString kEditStyle = "color: rgb(0,0,50); background: rgb(255,255,200);";

// One script for the whole process, not one per page: SetMenuScript replaces it, and OnContextMenu
// of any page consults it.
CVexoConfigurationDlg::MenuScript& MenuScriptSlot()
{
    static CVexoConfigurationDlg::MenuScript script;
    return script;
}

// Each widget is named by its dialog id written as a decimal string.
template <typename Widget>
Widget* Make(QWidget* parent, int id, QRect place)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::number(id));
    widget->setGeometry(place);
    return widget;
}

// Signals are blocked while the items change so that refilling reports no choice. When no entry
// carries `chosen`, findData gives -1 and nothing is shown as chosen.
void FillCombo(QComboBox* combo, const CVexoConfigurationDlg::Entries& entries, int chosen)
{
    const QSignalBlocker block(combo);
    combo->clear();
    for (const auto& entry : entries)
        combo->addItem(a_AnsiToQString(entry.text), entry.code);
    combo->setCurrentIndex(combo->findData(chosen));
}

void FillList(QListWidget* list, const std::vector<std::string>& names)
{
    list->clear();
    for (const std::string& name : names)
        list->addItem(a_AnsiToQString(name));
}

// Only sets text that differs. With `unlessEdited`, a field the user has changed but not yet
// committed keeps the user's text; the commit handlers clear the modified flag so polling takes
// over again.
void SetTextIfDiffers(QLineEdit* edit, const std::string& text, bool unlessEdited)
{
    const QString shown = a_AnsiToQString(text);
    if (edit->text() != shown && !(unlessEdited && edit->isModified()))
        edit->setText(shown);
}

std::string Text(const QLineEdit* edit) { return a_QStringToAnsi(edit->text()); }

}  // namespace

CVexoConfigurationDlg::CVexoConfigurationDlg(QWidget* parent, CVexoManager& model, CVexoPageStation& station,
                                             HOSTINFO* stationObject, const std::string& name)
    : QWidget(parent), CObjectWindow(this), m_model(model), m_station(station), m_stationObject(stationObject),
      m_presenter(std::make_unique<CVexoConfigurationPresenter>(model, station))
{
    // The controls must exist before they are connected and before the Show calls fill them. The
    // presenter is opened before SyncViews and the Show calls read units, selection and panel from
    // it.
    setObjectName(QString::number(IDD));
    m_entered = EnterVexoTree(this, this, stationObject, name, CVexoConfigurationPresenter::REFRESH_MS);
    CreateControls();
    ConnectControls();
    m_presenter->Open();
    SyncViews();
    m_find->setChecked(m_presenter->FindOn());
    ShowSelection();
    ShowPanel();
}

CVexoConfigurationDlg::~CVexoConfigurationDlg()
{
    // The QPointer gives null when the dialog has already closed, and deleting null does nothing.
    delete m_functionsDialog.data();
    LeaveTree();
    m_palette.reset();
}

void CVexoConfigurationDlg::LeaveTree()
{
    // Views are deleted explicitly before the remaining child windows are destroyed and the page
    // leaves the station's tree. m_entered, the result of entering, is passed along and then
    // cleared.
    for (auto& [presenter, view] : m_views)
        delete view.data();
    m_views.clear();
    a_DestroyChildWindows(this);
    LeaveVexoTree(this, m_stationObject, m_entered);
    m_entered = false;
}

void CVexoConfigurationDlg::CreateControls()
{
    setStyleSheet("QLineEdit, QListWidget, QComboBox { " + kEditStyle + " }");
    m_palette = std::make_unique<CVexoPalette>(this);
    m_panelName = Make<CParamEdit>(this, IDC_PANEL_NAME, Place(259, 24, 97, 15));
    m_panelName->setFrame(false);
    m_panelName->setStyleSheet("color: black; background: transparent;");
    m_online = Make<QLabel>(this, IDC_ONLINE, Place(362, 24, 52, 15));
    m_online->setPixmap(QPixmap::fromImage(m_pictures.PageLamp(false)));
    m_address = Make<CParamEdit>(this, IDC_ADDRESS, Place(116, 219, 69, 16));
    m_address->setAlignment(Qt::AlignCenter);
    // Only digits can be typed; an empty text is accepted too.
    m_address->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), m_address));
    m_baudrate = Make<QLabel>(this, IDC_BAUDRATE, Place(116, 243, 69, 16));
    m_baudrate->setAlignment(Qt::AlignCenter);
    m_baudrate->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_baudrate->setStyleSheet("color: rgb(254,204,3); background: black;");
    m_find = Make<QPushButton>(this, IDC_FIND, Place(290, 251, 16, 16));
    m_find->setText("ID");
    m_find->setCheckable(true);
    m_unitType = Make<QLineEdit>(this, IDC_UNIT_TYPE, Place(312, 251, 48, 16));
    m_unitType->setReadOnly(true);
    m_unitNumber = Make<QLineEdit>(this, IDC_UNIT_NUMBER, Place(366, 251, 20, 16));
    m_unitNumber->setReadOnly(true);
    m_print = Make<QPushButton>(this, IDC_PRINT, Place(393, 250, 100, 18));
    m_print->setText("PRINT LABELS");
    m_state = Make<QLabel>(this, IDC_STATE, Place(501, 251, 113, 16));
    m_state->setAlignment(Qt::AlignCenter);
    m_control = Make<QComboBox>(this, IDC_CONTROL, Place(135, 325, 104, 20));
    m_type = Make<QComboBox>(this, IDC_TYPE, Place(135, 357, 104, 20));
    m_label = Make<CParamEdit>(this, IDC_LABEL, Place(135, 389, 104, 20));
    constexpr std::array<int, 3> captionIds = {IDC_CAPTION1, IDC_CAPTION2, IDC_CAPTION3};
    constexpr std::array<int, 3> valueIds = {IDC_VALUE1, IDC_VALUE2, IDC_VALUE3};
    // Caption and value rows are 32 pixels apart. Each value edit stays hidden until ShowPanel
    // decides from the panel which of them show.
    for (size_t i = 0; i < 3; ++i) {
        m_captions[i] = Make<QLabel>(this, captionIds[i], Place(0, 424 + 32 * int(i), 112, 15));
        m_values[i] = Make<CParamEdit>(this, valueIds[i], Place(135, 421 + 32 * int(i), 104, 20));
        m_values[i]->hide();
    }
    // The action combo shares the first value edit's place; ShowPanel shows it only when the
    // panel's actionShown is set.
    m_action = Make<QComboBox>(this, IDC_ACTION, Place(135, 421, 104, 20));
    m_action->addItem("Load Z4700 Preset", VEXO_ACTION_MATRIX_PRESET);
    m_action->hide();
    m_functions = new CVexoNameList(this, IDC_FUNCTIONS, "Functions");
    m_functions->setGeometry(Place(252, 325, 215, 161));
    m_functions->setSortingEnabled(true);
    m_connections = new CVexoNameList(this, IDC_CONNECTIONS, "Connections");
    m_connections->setGeometry(Place(471, 325, 215, 161));
    for (QListWidget* list : {m_functions, m_connections}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        list->installEventFilter(this);
    }
    m_modify = Make<QPushButton>(this, IDC_MODIFY, Place(364, 497, 208, 23));
    m_modify->setText("MODIFY FUNCTIONS / CONNECTIONS");
    // Both modify buttons share one place; ShowPanel shows exactly one of them, chosen by the
    // panel's connectionsOnly.
    m_modifyConnections = Make<QPushButton>(this, IDC_MODIFY_CONNECTIONS, Place(364, 497, 208, 23));
    m_modifyConnections->setText("MODIFY CONNECTIONS");
    m_modifyConnections->hide();
    for (QPushButton* button : {m_modify, m_modifyConnections, m_print})
        FitWidgetText(button, button->text(), 12);
    // Every caption gets the same font: the one at which PRESET NUMBER fits in 131 pixels, the
    // space left of the controls.
    for (QLabel* caption : m_captions)
        caption->setFont(FittedFont(caption->font(), "PRESET NUMBER", kControlsLeft - 4));
}

void CVexoConfigurationDlg::ConnectControls()
{
    CVexoConfigurationPresenter& p = *m_presenter;
    // Wraps a handler so that, after it changes the model through the presenter, the selection and
    // the property panel are shown afresh.
    auto edited = [this](auto handler) {
        return [this, handler] {
            handler();
            ShowSelection();
            ShowPanel();
        };
    };
    connect(m_control, &QComboBox::activated, this, edited([this, &p] {
        p.ChooseControl(m_control->currentData().toInt());
    }));
    connect(m_type, &QComboBox::activated, this, edited([this, &p] { p.OnTypeChosen(m_type->currentData().toInt()); }));
    connect(m_action, &QComboBox::activated, this, edited([this, &p] { p.OnAction(m_action->currentData().toInt()); }));
    connect(m_label, &CParamEdit::committed, this, edited([this, &p] { p.OnLabel(Text(m_label)); }));
    for (int n = 1; n <= 3; ++n)
        connect(m_values[size_t(n - 1)], &CParamEdit::committed, this,
                edited([this, &p, n] { p.OnValue(n, Text(m_values[size_t(n - 1)])); }));
    // A committed field follows the station again from the next refresh on.
    connect(m_panelName, &CParamEdit::committed, this, [this, &p] {
        p.OnPanelName(Text(m_panelName));
        m_panelName->setModified(false);
    });
    connect(m_address, &CParamEdit::committed, this, [this, &p] {
        p.OnAddress(Text(m_address));
        m_address->setModified(false);
    });
    connect(m_find, &QPushButton::clicked, this, [this, &p](bool on) { p.OnFindToggle(on); });
    connect(m_print, &QPushButton::clicked, this, [&p] { p.OnPrintLabels(); });
    connect(m_modify, &QPushButton::clicked, this, [this] { OpenFunctionsDialog(); });
    connect(m_modifyConnections, &QPushButton::clicked, this, [this] {
        a_ConnectionDlg(1, m_stationObject, this);
    });
    for (QListWidget* list : {m_functions, m_connections})
        connect(list, &QListWidget::customContextMenuRequested, this, [this, list](QPoint at) {
            // The menu is offered only over an item. Whichever action is chosen deletes just that
            // item, not the selection.
            QListWidgetItem* item = list->itemAt(at);
            if (!item)
                return;
            QMenu menu;
            menu.addAction("Delete Entry")->setData(40001);
            if (QAction* chosen = menu.exec(list->viewport()->mapToGlobal(at)); chosen)
                RemoveListed(list, list == m_functions, false, list->row(item));
        });
}

void CVexoConfigurationDlg::OpenFunctionsDialog()
{
    // Only one functions dialog exists at a time: while it lives it is brought to the front, and
    // once it is destroyed the QPointer turns null and a new one opens.
    if (m_functionsDialog) {
        m_functionsDialog->raise();
        m_functionsDialog->activateWindow();
        return;
    }
    m_functionsDialog = OpenVexoParameterDialog(m_stationObject);
}

// ---- views ----------------------------------------------------------------------------------

QRect CVexoConfigurationDlg::SlotRect(int slot) { return QRect(291 + 114 * (slot - 1), 45, 96, 191); }

int CVexoConfigurationDlg::SlotAt(QPoint point)
{
    // Slot 1 spans x 291..386, slot 2 405..500 and slot 3 519..614, all at y 45..235. A point such
    // as (395, 100), between slots, gives 0.
    for (int slot = 1; slot <= VEXO_SLOTS; ++slot)
        if (SlotRect(slot).contains(point))
            return slot;
    return 0;
}

CVexoBaseDlg* CVexoConfigurationDlg::SlotView(int slot) const
{
    // Views are keyed by the unit's presenter, not by slot. The result is null when the slot has
    // no presenter or its view is gone.
    auto it = m_views.find(m_presenter->View(slot));
    return it == m_views.end() ? nullptr : it->second.data();
}

void CVexoConfigurationDlg::SyncViews()
{
    std::map<const CVexoViewPresenter*, QPointer<CVexoBaseDlg>> kept;
    for (int slot = 1; slot <= VEXO_SLOTS; ++slot) {
        CVexoViewPresenter* presenter = m_presenter->View(slot);
        if (!presenter)
            continue;
        // A view found for this presenter is moved out of m_views into kept. After the loop,
        // m_views holds only views whose presenters are no longer in any slot, and those are
        // deleted.
        auto it = m_views.find(presenter);
        QPointer<CVexoBaseDlg> view =
            it == m_views.end() ? QPointer<CVexoBaseDlg>(new CVexoBaseDlg(this, *presenter, m_pictures)) : it->second;
        if (it != m_views.end())
            m_views.erase(it);
        // Moved on every sync because the presenter may now stand in a different slot.
        view->move(SlotRect(slot).topLeft());
        view->show();
        view->RefreshSelection();
        kept[presenter] = view;
    }
    for (auto& [presenter, view] : m_views)
        delete view.data();
    m_views = std::move(kept);
}

void CVexoConfigurationDlg::RunSlotCommand(int slot, int command)
{
    // A slot command can change the units, so views are synced before the selection and panel are
    // shown.
    m_presenter->RunSlotCommand(slot, command);
    SyncViews();
    ShowSelection();
    ShowPanel();
}

CVexoConfigurationDlg::MenuScript CVexoConfigurationDlg::SetMenuScript(MenuScript script)
{
    // Returns the previous script so a caller can restore it; an empty script brings back the
    // interactive menu.
    MenuScript previous = std::move(MenuScriptSlot());
    MenuScriptSlot() = std::move(script);
    return previous;
}

void CVexoConfigurationDlg::OnContextMenu(QPoint point)
{
    // The slot is 0 outside every slot, and the presenter still builds a menu for it; an empty
    // menu means there is nothing to offer.
    const int slot = SlotAt(point);
    const Entries entries = m_presenter->SlotMenu(slot);
    if (entries.empty())
        return;
    int command = 0;
    // A set script chooses the command without any menu being shown. A 0 from either path, as from
    // a dismissed menu, runs nothing.
    if (MenuScriptSlot()) {
        command = MenuScriptSlot()(entries);
    } else {
        QMenu menu;
        for (const auto& entry : entries)
            menu.addAction(a_AnsiToQString(entry.text))->setData(entry.code);
        if (QAction* chosen = menu.exec(mapToGlobal(point)))
            command = chosen->data().toInt();
    }
    if (command)
        RunSlotCommand(slot, command);
}

void CVexoConfigurationDlg::mousePressEvent(QMouseEvent* event)
{
    // A left click on the page inside a slot rectangle opens the slot menu at that point; other
    // clicks go on to QWidget.
    if (event->button() == Qt::LeftButton && SlotAt(event->position().toPoint()))
        OnContextMenu(event->position().toPoint());
    else
        QWidget::mousePressEvent(event);
}

void CVexoConfigurationDlg::contextMenuEvent(QContextMenuEvent* event) { OnContextMenu(event->pos()); }

// ---- what the page shows --------------------------------------------------------------------

void CVexoConfigurationDlg::ShowSelection()
{
    const CVexoConfigurationPresenter& p = *m_presenter;
    FillCombo(m_control, p.Controls(), p.GetSelectedRow());
    m_unitType->setText(a_AnsiToQString(p.UnitTypeText()));
    m_unitNumber->setText(a_AnsiToQString(p.UnitNumberText()));
    // Every live view re-reads its selection; the QPointer check skips views already deleted
    // elsewhere.
    for (auto& [presenter, view] : m_views)
        if (view)
            view->RefreshSelection();
}

void CVexoConfigurationDlg::ShowPanel()
{
    const CVexoConfigurationPresenter::Properties& panel = m_presenter->Panel();
    m_modify->setVisible(!panel.connectionsOnly);
    m_modifyConnections->setVisible(panel.connectionsOnly);
    for (size_t i = 0; i < 3; ++i) {
        m_captions[i]->setText(a_AnsiToQString(panel.captions[i]));
        m_values[i]->SetWindowText(panel.values[i]);
        m_values[i]->setVisible(panel.valueShown[i]);
    }
    // The index is set under a signal blocker. When the panel's action is not listed, findData's
    // -1 clears the choice.
    m_action->setVisible(panel.actionShown);
    {
        const QSignalBlocker block(m_action);
        m_action->setCurrentIndex(m_action->findData(panel.action));
    }
    // Both lists are rebuilt on every call, so any selection in them is lost.
    FillList(m_functions, panel.functions);
    FillList(m_connections, panel.connections);
    FillCombo(m_type, panel.types, panel.type);
    m_label->SetWindowText(panel.label);
    m_label->setEnabled(panel.labelEnabled);
}

void CVexoConfigurationDlg::ShowStatus()
{
    const CVexoConfigurationPresenter::Status& status = m_presenter->GetStatus();
    // Each polled text is set only when it changes; the name and address edits also keep text the
    // user has not yet committed.
    if (m_baudrate->text() != a_AnsiToQString(status.baudrate))
        m_baudrate->setText(a_AnsiToQString(status.baudrate));
    SetTextIfDiffers(m_panelName, status.panelName, true);
    SetTextIfDiffers(m_address, status.address, true);
    // Only these controls follow editingEnabled. The control chooser, the label edit, the find and
    // print buttons and the name edit are left as they are.
    for (QWidget* control : std::initializer_list<QWidget*>{m_modify, m_functions, m_connections, m_values[2],
                                                            m_values[1], m_values[0], m_type, m_address, m_action})
        control->setEnabled(status.editingEnabled);
    m_online->setPixmap(QPixmap::fromImage(m_pictures.PageLamp(status.online)));
    m_state->setText(a_AnsiToQString(status.stateText));
    for (auto& [presenter, view] : m_views)
        if (view)
            view->update();
}

void CVexoConfigurationDlg::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    dc.fillRect(rect(), *a_GetObject(2));
    // The wall sits at x 252, so its slot openings at 38 + 114 * n land one pixel outside the
    // views at SlotRect.
    dc.drawImage(252, 0, m_pictures.Wall());
    for (const Caption& caption : kCaptions) {
        if (caption.bar) {
            dc.fillRect(caption.place, QColor(76, 76, 76));
            dc.setPen(Qt::white);
            DrawFittedText(dc, caption.place, Qt::AlignCenter | Qt::TextSingleLine, caption.text);
        } else {
            // A caption ends where the control beside it begins.
            QRect place = caption.place;
            // QRect::right is left + width - 1. SELECT VEXO CONTROL at (0, 328) with width 330 has
            // right 329 > 135 and top 328 > 300, so it ends at 131. CAN ADDRESS, with width 112,
            // has right 111 and stays whole.
            if (place.right() > kControlsLeft && place.top() > 300)
                place.setRight(kControlsLeft - 4);
            else if (place.right() > kAddressLeft)
                place.setRight(kAddressLeft - 4);
            dc.setPen(Qt::black);
            DrawFittedText(dc, place, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption.text);
        }
    }
}

// ---- the lists ------------------------------------------------------------------------------

void CVexoConfigurationDlg::RemoveListed(QListWidget* list, bool functions, bool selectedOnly, int row)
{
    // With selectedOnly every selected item is taken, otherwise only the item at `row`; the
    // default row of -1 matches none.
    std::vector<std::string> names;
    for (int i = 0; i < list->count(); ++i)
        if (selectedOnly ? list->item(i)->isSelected() : i == row)
            names.push_back(a_QStringToAnsi(list->item(i)->text()));
    if (names.empty())
        return;
    // Entries are removed by their shown text, and afterwards only the panel is shown again.
    m_presenter->RemoveNames(functions, names);
    ShowPanel();
}

bool CVexoConfigurationDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Delete on either list removes its selected entries and is consumed, so the list itself never
    // receives the key.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
        (watched == m_functions || watched == m_connections)) {
        auto* list = static_cast<QListWidget*>(watched);
        RemoveListed(list, list == m_functions, true);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the object protocol --------------------------------------------------------------------

long CVexoConfigurationDlg::OnTimer(UINT, long)
{
    // The presenter is given the tick count, and its result alone decides whether the status is
    // shown again.
    if (m_presenter->OnTimer(a_GetTickCount()))
        ShowStatus();
    return 0;
}

LRESULT CVexoConfigurationDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_APP_GETHOSTINFO:
        return a_AnswerHostinfo(this);
    case WM_TIMER:
        return OnTimer(0, 0);
    case WM_APP_REQUEST: {
        REQUESTITEM* request = a_RequestOf(lParam);
        if (!request)
            return 0;
        // Requests other than get, set and find have operation 3 written back and are answered
        // with 0, without reaching OnMessage.
        if (request->dwOperation != REQ_GET && request->dwOperation != REQ_SET && request->dwOperation != REQ_FIND) {
            request->dwOperation = 3;
            return 0;
        }
        return OnMessage(0, long(lParam));
    }
    case WM_APP_LINE: {
        // The slot under the cursor at drop time, or 0 outside the slots. The presenter gets the
        // first chance at the line: a nonzero result is returned after the page is redrawn,
        // otherwise the line goes to OnLoad.
        const int slot = SlotAt(mapFromGlobal(QCursor::pos()));
        if (const long taken = m_presenter->OnLine(a_LineText(lParam), slot)) {
            SyncViews();
            ShowSelection();
            ShowPanel();
            return taken;
        }
        return OnLoad(UINT(wParam), long(lParam));
    }
    case WM_VEXO_CELLSELECTED: {
        auto* view = a_PointerOf<CVexoBaseDlg>(lParam);
        m_presenter->SelectSlot(view ? &view->Presenter() : nullptr);
        ShowSelection();
        return 0;
    }
    case WM_VEXO_CELLCHANGED:
        m_presenter->CellChanged();
        ShowSelection();
        ShowPanel();
        return 0;
    case WM_VEXO_VIEWMENU:
        // The cursor position is mapped into page coordinates so that OnContextMenu finds the slot
        // under it.
        OnContextMenu(mapFromGlobal(QCursor::pos()));
        return 0;
    default:
        return 0;
    }
}

// The palette of a configuration page the module made: for a test that loads the module and drags
// a front unit from it.
MODULE_EXPORT COutlookBar* VexoPaletteOfModule(QWidget* page)
{
    // Null for any page that is not a configuration page or that has no palette.
    const auto* dialog = dynamic_cast<const CVexoConfigurationDlg*>(page);
    return dialog && dialog->Palette() ? dialog->Palette()->GetOutlookBar() : nullptr;
}
