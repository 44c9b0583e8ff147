/*
 * Builds the frame that the property dialogs of placed objects share: a painted title, a grid that
 * subclasses fill through AddRow, a link row with a folder-icon chooser, and a Close button that
 * accepts. The constructor paints and builds this frame before any subclass constructor runs, so
 * subclass rows go into an m_rows that already exists. The link changes in two ways. Typing writes
 * it straight into the object and marks the object modified. The chooser sends the picked path
 * through the object's keyword line and then reloads the field from the object's stored link.
 */
#include "CPlacedPropertyDlg.h"

#include "CPlacedObject.h"
#include "DialogStyle.h"
#include "FileChooser.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cstdint>

namespace {

constexpr int ICON_SIDE = 16;
// setMaxLength also cuts text set by code, so a link loaded from the object that is longer than
// 4095 characters shows cut.
constexpr int LINK_LENGTH = 4095;
constexpr int LINK_ROW = 100;  // after every row of the object's own
// Minimum width of the grid's field column (column 1), which every row shares.
constexpr int FIELD_WIDTH = 240;

// The kinds of file a link usually opens, then every file.
const std::vector<std::pair<std::string, std::string>> LINK_FILTERS = {
    {"Halvo Files (*.hvo)", "*.hvo"},
    {"Quadrel/Sayward Files (*.qdl)", "*.qdl"},
    {"Morrow Group Files (*.mrg)", "*.mrg"},
    {"Swale Files (*.swa)", "*.swa"},
    {"Word Documents (*.doc)", "*.doc"},
    {"Excel Files (*.xls)", "*.xls"},
    {"Text Files (*.txt)", "*.txt"},
    {"All Files (*.*)", "*.*"},
};

}  // namespace

// The object is held by reference, so it must outlive the dialog.
CPlacedPropertyDlg::CPlacedPropertyDlg(CPlacedObject& object, const char* caption, QWidget* parent)
    : QDialog(parent), m_object(object)
{
    setWindowTitle(caption);
    PaintDialog(this);
    BuildFrame();
}

// The link row sits at grid row LINK_ROW, so rows 0, 1, … that a subclass adds later still come
// out above it.
void CPlacedPropertyDlg::BuildFrame()
{
    auto* layout = new QVBoxLayout(this);
    auto* title = Named(new QLabel("PROPERTIES"), IDC_TITLE);
    title->setAlignment(Qt::AlignCenter);
    PaintTitle(title);
    layout->addWidget(title);

    m_rows = new QGridLayout;
    m_rows->setColumnMinimumWidth(1, FIELD_WIDTH);
    layout->addLayout(m_rows);

    m_link = Named(new QLineEdit(a_AnsiToQString(m_object.GetLink())), IDC_LINK);
    m_link->setMaxLength(LINK_LENGTH);
    PaintField(m_link);
    // textEdited fires only for user edits, not for setText, so refreshing the field after a
    // choice neither writes the link back nor marks the object modified.
    connect(m_link, &QLineEdit::textEdited, this, &CPlacedPropertyDlg::OnLinkEdited);
    QPushButton* chooseLink = IconButton(IDC_CHOOSE_LINK);
    connect(chooseLink, &QPushButton::clicked, this, [this] { OnChooseLink(); });
    AddRow(LINK_ROW, "Open File", m_link, chooseLink);

    auto* close = Named(new QPushButton("Close"), IDC_CLOSE);
    PaintButton(close);
    // As the default button, Close takes Enter; the icon buttons turn autoDefault off so that
    // focus on them does not take Enter away.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
}

// Column 0 holds the label, column 1 the field, and column 2 the optional button.
void CPlacedPropertyDlg::AddRow(int row, const char* label, QWidget* field, QWidget* button)
{
    m_rows->addWidget(new QLabel(label), row, 0);
    m_rows->addWidget(field, row, 1);
    if (button)
        m_rows->addWidget(button, row, 2);
}

QPushButton* CPlacedPropertyDlg::IconButton(int id)
{
    auto* button = Named(new QPushButton, id);
    button->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    button->setIconSize(QSize(ICON_SIDE, ICON_SIDE));
    button->setAutoDefault(false);
    PaintButton(button);
    return button;
}

// a_LoadLine reports a handled line with a nonzero result, which becomes true here.
bool CPlacedPropertyDlg::Execute(const std::string& line)
{
    return a_LoadLine(&m_object, line.c_str()) != 0;
}

// Overwrites choice.folder with the default folder, whatever the caller set. The file dialog can
// run while the dialog is deleted; the QPointer notices that, and the path is then dropped so no
// caller touches the deleted dialog.
std::optional<std::string> CPlacedPropertyDlg::ChooseFile(FILECHOICE& choice)
{
    choice.folder = DefaultChooserFolder();
    const QPointer<CPlacedPropertyDlg> alive(this);
    std::optional<std::string> path = ChooseFileToOpen(choice);
    if (!alive)
        return std::nullopt;
    return path;
}

void CPlacedPropertyDlg::OnChooseLink()
{
    FILECHOICE choice;
    choice.title = "Open";
    choice.filters = LINK_FILTERS;
    choice.mustExist = false;
    const std::optional<std::string> path = ChooseFile(choice);
    if (path && Execute("application=" + *path))
        m_link->setText(a_AnsiToQString(m_object.GetLink()));
}

// Runs on every keystroke, so the object's link follows the field character by character without
// going through a keyword line.
void CPlacedPropertyDlg::OnLinkEdited(const QString& text)
{
    m_object.SetLink(a_QStringToAnsi(text));
    // The project has changed: leaving it unsaved asks first.
    m_object.m_bModified = -1;
}
