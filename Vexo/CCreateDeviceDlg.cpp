/*
 * Builds the create-stations dialog and runs the fill-and-confirm cycle of the prompt interface.
 * Ask copies the form into the widgets, disables the existing-device choice when the list is empty
 * and runs the modal loop. OK reads the widgets back into that same form and hands it to the
 * confirm callback. The dialog then either accepts or refills the widgets from the corrected form
 * and stays open. m_form and m_confirm point at Ask's arguments only while exec runs.
 */
#include "CCreateDeviceDlg.h"

#include "CMessageBox.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace {

const char kHeadingFont[] = "ms sans serif,8,bold";

// The two headings: bold on white.
QLabel* Heading(const char* text, QWidget* parent)
{
    auto* label = new QLabel(a_AnsiToQString(text), parent);
    if (HFONT font = a_GetFont(kHeadingFont))
        label->setFont(*font);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    label->setPalette(palette);
    return label;
}

QLineEdit* NumberField(const char* name, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    // The validator allows at most nine digits, so any text it lets through (at most 999999999)
    // fits a uint32_t. An empty field still passes and is caught by TakeForm's toUInt check.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), field));
    return field;
}

}  // namespace

CCreateDeviceDlg::CCreateDeviceDlg()
{
    setWindowTitle("Wall Station Dialog");
    setModal(true);
    if (const QBrush* brush = a_GetObject(2)) {
        QPalette palette = this->palette();
        palette.setBrush(QPalette::Window, *brush);
        setPalette(palette);
    }

    m_existing = new QRadioButton("Existing", this);
    m_existing->setObjectName("existing");
    m_new = new QRadioButton("New", this);
    m_new->setObjectName("new");
    auto* target = new QButtonGroup(this);
    // The button ids are the Target values 0 and 1.
    target->addButton(m_existing, CCreateDeviceForm::Existing);
    target->addButton(m_new, CCreateDeviceForm::New);
    m_devices = new QComboBox(this);
    m_devices->setObjectName("devices");
    m_count = NumberField("count", this);
    m_startAddress = NumberField("startAddress", this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes through OnOk rather than straight to accept, so the confirm callback can keep the
    // dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOk(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(Heading("Choose your target, you want to connect to:", this), 0, 0, 1, 3);
    layout->addWidget(m_existing, 1, 0);
    layout->addWidget(m_devices, 1, 1, 1, 2);
    layout->addWidget(m_new, 2, 0);
    layout->addWidget(Heading("Choose the number and the start address of the new Wall Stations:", this), 3, 0, 1, 3);
    layout->addWidget(new QLabel("How many ?", this), 4, 0);
    layout->addWidget(m_count, 4, 1);
    layout->addWidget(new QLabel("Startaddress ?", this), 5, 0);
    layout->addWidget(m_startAddress, 5, 1);
    layout->addWidget(buttons, 6, 0, 1, 3);
}

bool CCreateDeviceDlg::Ask(CCreateDeviceForm& form, const Confirm& confirm)
{
    m_form = &form;
    m_confirm = &confirm;
    ShowForm(form);
    // With no matrix devices, both the list and the Existing radio are disabled.
    const bool enabled = !form.devices.empty();
    m_devices->setEnabled(enabled);
    m_existing->setEnabled(enabled);
    adjustSize();
    CentreOnCursor();
    const bool accepted = exec() == QDialog::Accepted;
    // The pointers are cleared after exec, so an OnOk arriving outside Ask returns at its null
    // check.
    m_form = nullptr;
    m_confirm = nullptr;
    return accepted;
}

void CCreateDeviceDlg::ShowForm(const CCreateDeviceForm& form)
{
    m_devices->clear();
    for (const std::string& device : form.devices)
        m_devices->addItem(a_AnsiToQString(device));
    // An index of -1 leaves the combo box with no current entry.
    m_devices->setCurrentIndex(form.device);
    m_existing->setChecked(form.target == CCreateDeviceForm::Existing);
    m_new->setChecked(form.target == CCreateDeviceForm::New);
    m_count->setText(QString::number(form.count));
    m_startAddress->setText(QString::number(form.startAddress));
}

bool CCreateDeviceDlg::TakeForm(CCreateDeviceForm& form)
{
    bool countOk = false;
    bool startOk = false;
    const uint32_t count = m_count->text().toUInt(&countOk);
    const uint32_t startAddress = m_startAddress->text().toUInt(&startOk);
    if (!countOk || !startOk) {
        a_MessageBox("Please enter an unsigned integer.", MB_OK | MB_ICONEXCLAMATION, "Wall Station Dialog");
        (countOk ? m_startAddress : m_count)->setFocus();
        return false;
    }
    form.count = count;
    form.startAddress = startAddress;
    // If neither radio is checked, which happens when the form came in as NoTarget and nothing was
    // picked, the target stays NoTarget.
    form.target = m_existing->isChecked() ? CCreateDeviceForm::Existing
                  : m_new->isChecked()    ? CCreateDeviceForm::New
                                          : CCreateDeviceForm::NoTarget;
    form.device = m_devices->currentIndex();
    return true;
}

void CCreateDeviceDlg::OnOk()
{
    if (!m_form || !TakeForm(*m_form))
        return;
    // On false, the callback may have corrected the form, so the widgets are refilled from it.
    if ((*m_confirm)(*m_form))
        accept();
    else
        ShowForm(*m_form);
}

void CCreateDeviceDlg::CentreOnCursor()
{
    const QPoint cursor = QCursor::pos();
    // Centres the size set by adjustSize on the cursor, clamped at 0. For example, a
    // 300-pixel-wide dialog with the cursor at x 100 goes to x 0, not -50.
    move(std::max(0, cursor.x() - width() / 2), std::max(0, cursor.y() - height() / 2));
}
