/*
 * Builds the Edit Textbox dialog from a font record: face, style and size controls filled from the
 * record, a list of sixteen named colours plus at most one "Custom" entry, and a multi-line text
 * field. The constructor starts with black (0) and an empty text, which the field shows as "Text";
 * callers then set their own text and colour. Every edit of face, size or text re-runs UpdateOk,
 * which enables OK only when the validators accept and the escaped text fits. done copies the
 * field's text into m_text on any close, so GetText reflects the field whether the dialog was
 * accepted or not.
 */
#include "CEditTextboxDlg.h"

#include "CMessageBox.h"
#include "ColorConversion.h"
#include "CTextboxObject.h"
#include "DialogStyle.h"
#include "FontText.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Side in pixels of the square colour sample shown beside each colour name.
constexpr int SWATCH_SIDE = 12;
// The text field's fixed height, in lines of its own font.
constexpr int TEXT_LINES = 5;

struct NamedColor {
    const char* name;
    COLORREF color;
};

// The colours a font chooser offers, as 0x00BBGGRR.
constexpr NamedColor COLORS[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080}, {"Green", 0x008000},   {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080}, {"Teal", 0x808000},    {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},    {"Lime", 0x00FF00},    {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},   {"White", 0xFFFFFF},
};

// The order matters: the index's bit 0 is italic and bit 1 bold, matching the Style enum, so index
// 3 is Bold Italic.
constexpr const char* STYLES[] = {"Regular", "Italic", "Bold", "Bold Italic"};

constexpr int SIZES[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// A solid square of the colour, converted from the 0x00BBGGRR value by ToQColor.
QIcon Swatch(COLORREF color)
{
    QPixmap swatch(SWATCH_SIDE, SWATCH_SIDE);
    swatch.fill(ToQColor(color));
    return QIcon(swatch);
}

QLabel* Caption(const char* text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

CEditTextboxDlg::CEditTextboxDlg(const QFont& record, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Edit Textbox");
    BuildControls(record);
    ShowFont(record);
    SetColor(0);
    SetText({});
    UpdateOk();
}

void CEditTextboxDlg::BuildControls(const QFont& record)
{
    m_face = Named(new QFontComboBox, IDC_FACE);
    m_face->setEditable(true);
    // A comma would end the face in the font text.
    m_face->setValidator(new QRegularExpressionValidator(QRegularExpression("[^,]+"), m_face));
    m_style = Named(new QComboBox, IDC_STYLE);
    for (const char* style : STYLES)
        m_style->addItem(style);
    m_size = Named(new QComboBox, IDC_SIZE);
    m_size->setEditable(true);
    for (int size : SIZES)
        m_size->addItem(QString::number(size));
    // A size that is not a number from 1 to 1000 leaves the line edit without acceptable input,
    // which keeps OK disabled.
    m_size->setValidator(new QIntValidator(1, 1000, m_size));
    m_color = Named(new QComboBox, IDC_COLOR);
    for (const NamedColor& entry : COLORS)
        m_color->addItem(Swatch(entry.color), entry.name, uint(entry.color));
    m_edit = Named(new QPlainTextEdit, IDC_TEXT);
    m_tooLong = new QLabel;
    m_tooLong->setVisible(false);
    m_edit->setFixedHeight(m_edit->fontMetrics().lineSpacing() * TEXT_LINES);

    auto* grid = new QGridLayout;
    grid->addWidget(Caption("&Font:", m_face), 0, 0);
    grid->addWidget(Caption("Font st&yle:", m_style), 0, 1);
    grid->addWidget(Caption("&Size:", m_size), 0, 2);
    grid->addWidget(m_face, 1, 0);
    grid->addWidget(m_style, 1, 1);
    grid->addWidget(m_size, 1, 2);
    grid->addWidget(Caption("&Color:", m_color), 2, 0);
    grid->addWidget(m_color, 3, 0);

    m_ok = new QPushButton("OK");
    // The buttons take the standard ids as object names, like the other controls.
    m_ok->setObjectName(QString::number(IDOK));
    m_ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName(QString::number(IDCANCEL));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_edit);
    layout->addWidget(m_tooLong);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_face, &QComboBox::editTextChanged, this, [this] { UpdateOk(); });
    connect(m_size, &QComboBox::editTextChanged, this, [this] { UpdateOk(); });
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] { UpdateOk(); });
}

void CEditTextboxDlg::ShowFont(const QFont& record)
{
    m_face->setCurrentFont(record);
    // A face that is not installed is kept as it was written.
    m_face->setEditText(record.family());
    // The index is built from bits: an italic bold font gives ITALIC|BOLD = 3, Bold Italic; any
    // weight below QFont::Bold counts as not bold.
    m_style->setCurrentIndex((record.italic() ? ITALIC : REGULAR) | (record.weight() >= QFont::Bold ? BOLD : REGULAR));
    // The size box is editable, so a size that is not in SIZES is still shown as typed text.
    m_size->setEditText(QString::number(PointSizeOf(record)));
}

// OK takes only a font the font text can name (a face without a comma and a size of 1 to 1000)
// and a text the caption line can hold; a text too long says so.
void CEditTextboxDlg::UpdateOk()
{
    // The limit applies to the escaped caption rather than the raw field text, so the count can
    // exceed the characters the user sees.
    const size_t length = CTextboxObject::EscapeCaption(a_QStringToAnsi(m_edit->toPlainText())).size();
    // The warning shows only while the text is over the limit; its text is rewritten on each
    // check, so the count follows the typing.
    m_tooLong->setVisible(length > TEXT_LIMIT);
    if (length > TEXT_LIMIT)
        m_tooLong->setText(QString("The text is too long: %1 of %2 characters").arg(length).arg(TEXT_LIMIT));
    m_ok->setEnabled(m_face->lineEdit()->hasAcceptableInput() && m_size->lineEdit()->hasAcceptableInput() &&
                     length <= TEXT_LIMIT);
}

void CEditTextboxDlg::SetText(const std::string& text)
{
    m_text = text;
    // m_text keeps the empty string even though the field shows "Text"; done later overwrites
    // m_text with the field, so an untouched field returns "Text".
    m_edit->setPlainText(text.empty() ? QString("Text") : a_AnsiToQString(text));
}

void CEditTextboxDlg::SetColor(COLORREF color)
{
    // findData matches the stored uint, so a listed colour selects its named entry and no Custom
    // entry is added.
    int index = m_color->findData(uint(color));
    if (index < 0) {
        // Any entry beyond the sixteen listed is an earlier Custom one, removed first so repeated
        // custom colours never pile up.
        if (m_color->count() > int(std::size(COLORS)))
            m_color->removeItem(m_color->count() - 1);
        m_color->addItem(Swatch(color), "Custom", uint(color));
        index = m_color->count() - 1;
    }
    m_color->setCurrentIndex(index);
}

COLORREF CEditTextboxDlg::GetColor() const
{
    return COLORREF(m_color->currentData().toUInt());
}

QFont CEditTextboxDlg::GetCurrentFont() const
{
    // The size is read from the box's text; whenever OK is enabled, the validator has kept it
    // between 1 and 1000.
    QFont font(m_face->currentText(), m_size->currentText().toInt());
    font.setItalic((m_style->currentIndex() & ITALIC) != 0);
    font.setBold((m_style->currentIndex() & BOLD) != 0);
    return font;
}

void CEditTextboxDlg::done(int result)
{
    // Runs on every close, accepted or rejected, before QDialog::done ends the dialog.
    m_text = a_QStringToAnsi(m_edit->toPlainText());
    QDialog::done(result);
}
