/*
 * Builds the Save User Control dialog: a name field, one radio button per entry of
 * saveusercontrol::Categories(), and OK/Cancel. The radios are stored in the same order as
 * Categories(), which lets CheckedCategory turn a checked index back into a category id. OK hands
 * the name and the checked id to saveusercontrol::Accept and keeps the dialog open when Accept
 * refuses. Otherwise it keeps the name and the folder that Accept filled in, for the getters.
 */
#include "CSaveUserControlDlg.h"

#include "CMessageBox.h"
#include "DialogStyle.h"
#include "SaveUserControlChoice.h"
#include "basalt.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CSaveUserControlDlg::CSaveUserControlDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Save User Control ...");
    m_edit = Named(new QLineEdit, IDC_NAME);
    m_edit->setMaxLength(NAME_LIMIT);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel("Name"));
    nameRow->addWidget(m_edit);

    auto* group = new QGroupBox("Add To User Control Category");
    auto* radios = new QVBoxLayout(group);
    for (const saveusercontrol::Category& category : saveusercontrol::Categories()) {
        // Each radio is named by its category id and starts checked only when it matches
        // LastCategory(). Sharing the group box as parent makes the radios exclusive.
        auto* radio = Named(new QRadioButton(category.text), int(category.id));
        radio->setChecked(category.id == saveusercontrol::LastCategory());
        radios->addWidget(radio);
        m_radios.push_back(radio);
    }

    auto* buttons = new QDialogButtonBox;
    Named(buttons->addButton("OK", QDialogButtonBox::AcceptRole), IDOK)->setDefault(true);
    Named(buttons->addButton("Cancel", QDialogButtonBox::RejectRole), IDCANCEL);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

// Returns 0 when no radio is checked.
UINT CSaveUserControlDlg::CheckedCategory() const
{
    for (size_t i = 0; i < m_radios.size(); ++i)
        if (m_radios[i]->isChecked())
            return saveusercontrol::Categories()[i].id;
    return 0;
}

// The name and category are stored only after Accept succeeds, so after Cancel or a refusal they
// keep their earlier values.
void CSaveUserControlDlg::OnOK()
{
    const std::string name = a_QStringToAnsi(m_edit->text());
    std::string category;
    if (!saveusercontrol::Accept(name, CheckedCategory(), category))
        return;
    m_name = name;
    m_category = category;
    accept();
}
