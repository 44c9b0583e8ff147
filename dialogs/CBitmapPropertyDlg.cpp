/*
 * Shows the bitmap object's picture file name in a sunken label beside a button that opens a file
 * chooser. A chosen path goes to the object as a "bitmap=<path>" command through Execute. The
 * label is read back from the object only when that command succeeds. The row sits at index 0 of
 * the placed-property layout.
 */
#include "CBitmapPropertyDlg.h"

#include "CBitmapObject.h"
#include "DialogStyle.h"
#include "FileChooser.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Every picture format a page can show first, then bitmaps alone.
const std::vector<std::pair<std::string, std::string>> PICTURE_FILTERS = {
    {"Picture Files", "*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.ico;*.tif;*.tiff"},
    {"Bitmap Files (*.bmp)", "*.bmp"},
};

// The file name of a path in either form.
std::string FileNameOf(const std::string& path)
{
    // find_last_of takes either slash, so "C:\pics/a.bmp" gives "a.bmp"; a path with no separator
    // is returned whole, and one ending in a separator gives an empty name.
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace

CBitmapPropertyDlg::CBitmapPropertyDlg(CBitmapObject& object, QWidget* parent)
    : CPlacedPropertyDlg(object, "BITMAP Class", parent), m_bitmap(object)
{
    m_name = Named(new QLabel, IDC_BITMAP_NAME);
    m_name->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QPushButton* choose = IconButton(IDC_CHOOSE_BITMAP);
    connect(choose, &QPushButton::clicked, this, [this] { OnChooseBitmap(); });
    AddRow(0, "Bitmap", m_name, choose);
    ShowBitmapName();
}

void CBitmapPropertyDlg::ShowBitmapName()
{
    m_name->setText(a_AnsiToQString(FileNameOf(m_bitmap.GetBitmapName())));
}

void CBitmapPropertyDlg::OnChooseBitmap()
{
    FILECHOICE choice;
    choice.title = "Open";
    // An empty stored name starts the chooser with no file; otherwise a_MapPath turns the stored
    // name into the path the chooser opens at.
    choice.file = m_bitmap.GetBitmapName().empty() ? std::string() : a_MapPath(m_bitmap.GetBitmapName());
    choice.filters = PICTURE_FILTERS;
    const std::optional<std::string> path = ChooseFile(choice);
    // A cancelled chooser gives no path, and the label keeps its text unless Execute reports
    // success.
    if (path && Execute("bitmap=" + *path))
        ShowBitmapName();
}
