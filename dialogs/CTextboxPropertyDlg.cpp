/*
 * Fills the textbox property dialog with a Font row (row 0) and a Label row (row 1) above the
 * inherited link row. The caption travels escaped through the object's "caption=" keyword line.
 * After each change it is read back from the object, so the field shows what the object stored.
 * The font is edited in CEditTextboxDlg, which also edits colour and caption. Font and colour from
 * that dialog are set on the object directly, while the caption again goes through the keyword
 * line.
 */
#include "CTextboxPropertyDlg.h"

#include "CEditTextboxDlg.h"
#include "CParamEdit.h"
#include "CTextboxObject.h"
#include "DialogStyle.h"
#include "FontText.h"

#include <QLabel>
#include <QPushButton>

CTextboxPropertyDlg::CTextboxPropertyDlg(CTextboxObject& object, QWidget* parent)
    : CPlacedPropertyDlg(object, "TEXTBOX Class", parent), m_textbox(object)
{
    m_fontName = Named(new QLabel, IDC_FONT_NAME);
    m_fontName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QPushButton* editFont = IconButton(IDC_EDIT_FONT);
    connect(editFont, &QPushButton::clicked, this, [this] { OnEditFont(); });
    AddRow(0, "Font", m_fontName, editFont);

    m_caption = Named(new CParamEdit, IDC_CAPTION);
    // Same limit as the Edit Textbox dialog's text, so a caption fits in both editors.
    m_caption->setMaxLength(int(CEditTextboxDlg::TEXT_LIMIT));
    PaintField(m_caption);
    connect(m_caption, &CParamEdit::committed, this, [this] { OnCaptionCommitted(); });
    AddRow(1, "Label", m_caption);

    ShowFontName(a_GetFontString(m_textbox.GetFont()));
    ShowCaption();
}

void CTextboxPropertyDlg::ShowFontName(const std::string& text)
{
    m_fontName->setText(a_AnsiToQString(text));
}

void CTextboxPropertyDlg::ShowCaption()
{
    m_caption->SetWindowText(CTextboxObject::EscapeCaption(m_textbox.GetCaption()));
}

// An empty text would leave nothing to see or click on the page.
bool CTextboxPropertyDlg::ExecuteCaption(const std::string& text)
{
    // Line breaks typed into the text travel as "\n", like those written so.
    return Execute("caption=" + CTextboxObject::EscapeCaption(text.empty() ? CTextboxObject::EMPTY_CAPTION : text));
}

void CTextboxPropertyDlg::OnCaptionCommitted()
{
    // When the object refuses the line, the field keeps the typed text; on success it is replaced
    // by the stored caption, escaped.
    if (ExecuteCaption(a_QStringToAnsi(m_caption->text())))
        ShowCaption();
}

void CTextboxPropertyDlg::OnEditFont()
{
    // The chooser starts from the textbox's font, or from the application font when the textbox
    // has none.
    CEditTextboxDlg dialog(FontRecordOf(m_textbox.GetFont()), this);
    dialog.SetText(CTextboxObject::EscapeCaption(m_textbox.GetCaption()));
    dialog.SetColor(m_textbox.GetTextColor());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::string fontText = FontTextOf(dialog.GetCurrentFont());
    // Font and colour are set before the caption line runs, and they stay even if the object
    // refuses the caption.
    m_textbox.SetFontText(fontText);
    m_textbox.SetTextColor(dialog.GetColor());
    ExecuteCaption(dialog.GetText());
    ShowFontName(fontText);
    ShowCaption();
}
