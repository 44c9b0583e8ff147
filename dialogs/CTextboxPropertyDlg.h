#pragma once
// The property dialog of a textbox: its font (and with it colour and text, in "Edit Textbox"),
// its caption and its link. The caption field shows and takes line breaks and tabs as "\n" and
// "\t", as the caption's keyword line does.

#include "CPlacedPropertyDlg.h"

class CParamEdit;
class CTextboxObject;
class QLabel;

class CTextboxPropertyDlg : public CPlacedPropertyDlg {
public:
    // Control ids, used as the object names of the controls.
    static constexpr int IDC_FONT_NAME = 1084;
    static constexpr int IDC_EDIT_FONT = 1085;
    static constexpr int IDC_CAPTION = 1127;

    explicit CTextboxPropertyDlg(CTextboxObject& object, QWidget* parent = nullptr);

    // The caption field committed its text; the object executes "caption=<text>".
    void OnCaptionCommitted();
    // Runs "Edit Textbox" on the textbox's font, colour and caption; OK applies all three.
    void OnEditFont();

private:
    void ShowFontName(const std::string& text);
    void ShowCaption();
    bool ExecuteCaption(const std::string& text);

    CTextboxObject& m_textbox;
    QLabel* m_fontName = nullptr;
    CParamEdit* m_caption = nullptr;
};
