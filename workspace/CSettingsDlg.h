#pragma once
// The dialog "Settings": start with the last project, the logged events and whether the login
// shows the user name. OK hands the states to the main frame; closing otherwise changes nothing.

#include <QDialog>

class CMainFrame;
class QCheckBox;

class CSettingsDlg : public QDialog {
public:
    static constexpr int IDD = 225;
    static constexpr int IDC_START_WITH_LAST_PROJECT = 1117;
    static constexpr int IDC_SHOW_USER_NAME = 1118;
    static constexpr int IDC_LOG_USERCHANGE = 1128;  // .. 1131, one per logging option

    explicit CSettingsDlg(CMainFrame* frame, QWidget* parent = nullptr);

    void OnInitDialog();
    void OnOK();

private:
    QCheckBox* AddCheck(int id, const char* text);

    CMainFrame* m_frame;
    QCheckBox* m_startWithLastProject = nullptr;
    QCheckBox* m_showUserName = nullptr;
    QCheckBox* m_logOptions[4] = {};
};
