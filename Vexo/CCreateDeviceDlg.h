#pragma once
// The create-stations dialog: where the new wall stations connect to, how many there are and
// their first address. Modal, without a parent window, centred on the mouse cursor.

#include "CCreateDevicePrompt.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;

class CCreateDeviceDlg : public QDialog, public CCreateDevicePrompt {
public:
    CCreateDeviceDlg();

    bool Ask(CCreateDeviceForm& form, const Confirm& confirm) override;

private:
    void ShowForm(const CCreateDeviceForm& form);
    // False (with a message) when an edit field holds no unsigned number.
    bool TakeForm(CCreateDeviceForm& form);
    void OnOk();
    void CentreOnCursor();

    QRadioButton* m_existing = nullptr;
    QRadioButton* m_new = nullptr;
    QComboBox* m_devices = nullptr;
    QLineEdit* m_count = nullptr;
    QLineEdit* m_startAddress = nullptr;
    CCreateDeviceForm* m_form = nullptr;
    const Confirm* m_confirm = nullptr;
};
