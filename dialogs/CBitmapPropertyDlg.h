#pragma once
// The property dialog of a bitmap object: its picture, chosen from the files, and its link.

#include "CPlacedPropertyDlg.h"

class CBitmapObject;
class QLabel;

class CBitmapPropertyDlg : public CPlacedPropertyDlg {
public:
    // Control ids, used as the object names of the controls.
    static constexpr int IDC_BITMAP_NAME = 1015;
    static constexpr int IDC_CHOOSE_BITMAP = 1016;

    explicit CBitmapPropertyDlg(CBitmapObject& object, QWidget* parent = nullptr);

    // Lets the user choose a picture; the object executes "bitmap=<path>".
    void OnChooseBitmap();

private:
    void ShowBitmapName();

    CBitmapObject& m_bitmap;
    QLabel* m_name = nullptr;
};
