/*
 * Builds the Settings dialog in code. Each check box gets its control id as its object name, and
 * the dialog gets IDD. The boxes are filled from the CMainFrame at construction, and their states
 * are written back only when Ok is clicked.
 */
#include "CSettingsDlg.h"

#include "CMainFrame.h"
#include "basalt.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The label order matches logging bits 0 to 3 and control ids IDC_LOG_USERCHANGE to
// IDC_LOG_USERCHANGE + 3.
constexpr const char* kLogTexts[4] = {
    "User Login and Logout",
    "Going Online or Offline",
    "Project Change",
    "Application Start",
};

}  // namespace

CSettingsDlg::CSettingsDlg(CMainFrame* frame, QWidget* parent)
    : QDialog(parent ? parent : frame), m_frame(frame)
{
    setObjectName(QString::number(IDD));
    setWindowTitle("Settings");
    auto* layout = new QVBoxLayout(this);
    m_startWithLastProject = AddCheck(IDC_START_WITH_LAST_PROJECT, "Start with last loaded Project");
    layout->addWidget(m_startWithLastProject);

    auto* group = new QGroupBox("Logging Events", this);
    auto* groupLayout = new QVBoxLayout(group);
    for (int i = 0; i < 4; ++i) {
        m_logOptions[i] = AddCheck(IDC_LOG_USERCHANGE + i, kLogTexts[i]);
        groupLayout->addWidget(m_logOptions[i]);
    }
    layout->addWidget(group);

    m_showUserName = AddCheck(IDC_SHOW_USER_NAME, "Display Username on Login");
    layout->addWidget(m_showUserName);

    auto* ok = new QPushButton("Ok", this);
    ok->setObjectName("1");
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &CSettingsDlg::OnOK);
    // Runs only after every box exists, because OnInitDialog dereferences all of them.
    OnInitDialog();
}

QCheckBox* CSettingsDlg::AddCheck(int id, const char* text)
{
    auto* box = new QCheckBox(text, this);
    box->setObjectName(QString::number(id));
    return box;
}

void CSettingsDlg::OnInitDialog()
{
    // With no frame, every box stays unchecked.
    if (!m_frame)
        return;
    m_startWithLastProject->setChecked(m_frame->GetStartWithLastProject());
    m_showUserName->setChecked(m_frame->GetShowUserName());
    for (int i = 0; i < 4; ++i)
        m_logOptions[i]->setChecked(getonebit(m_frame->GetLoggingFlags(), i));
}

void CSettingsDlg::OnOK()
{
    if (m_frame) {
        m_frame->SetStartWithLastProject(m_startWithLastProject->isChecked());
        m_frame->SetShowUserName(m_showUserName->isChecked());
        // The loop starts from the frame's current flags rather than from zero, so bits it does
        // not touch keep their values.
        uint32_t logging = *m_frame->GetLoggingFlags();
        for (int i = 0; i < 4; ++i)
            setonebit(&logging, i, m_logOptions[i]->isChecked());
        m_frame->SetLoggingFlags(logging);
    }
    // The dialog is accepted even when there is no frame to save to.
    accept();
}
