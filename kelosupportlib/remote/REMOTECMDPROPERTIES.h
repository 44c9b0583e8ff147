#pragma once
// The remote-command list: every 60 s it runs a short check command; when the check's output
// differs from the last one it runs the main command and shows the messages that command
// reports, in groups under a title line. A click on a message hands "play=" with its path to the
// parent, a click on a group header folds the group. Both commands run through the platform's
// launcher on job threads that write only into state shared with the control; the control's
// destructor kills their programs and joins them.

#include "CCommandJob.h"
#include "remote/CRemoteCmdList.h"
#include "CUserControl.h"

#include <memory>
#include <mutex>
#include <string>

class REMOTECMDPROPERTIES : public CUserControl {
public:
    static const Keywords KEYWORDS;
    static constexpr uint32_t CHECK_PERIOD_MS = 60000;

    REMOTECMDPROPERTIES();
    ~REMOTECMDPROPERTIES() override;

    long OnTimer(UINT code, long param) override;
    void OnCreate(const CREATESTRUCT& cs) override;
    bool MouseMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The list runs no click command.
    void OnLeftButtonUp() override {}
    void PaintFace(QPainter& dc, const QSize& client) override;

    const CRemoteCmdList& List() const { return m_list; }
    std::string FileTime() const;
    // True while a check or a main command runs.
    bool IsBusy() const;

private:
    // What the job threads hand to the control, under its lock.
    struct Shared {
        std::mutex mutex;
        std::string fileTime;
        bool checkChanged = false;
        std::string output;
        bool outputReady = false;
    };

    static const CONTROLKEYWORD s_keywords[];
    static BOOL CheckFileRow(REQUESTITEM* request, REMOTECMDPROPERTIES* control);
    static BOOL CommandRow(REQUESTITEM* request, REMOTECMDPROPERTIES* control);
    static BOOL FileTimeRow(REQUESTITEM* request, REMOTECMDPROPERTIES* control);
    static BOOL PlayRow(REQUESTITEM* request, REMOTECMDPROPERTIES* control);

    // What a job's output changes in the shared state, under its lock.
    using TakeStep = void (*)(Shared& shared, std::string&& output);
    // Ends the job in `job` and starts one for the command line there, whose output, when it
    // succeeds, goes to `take`; none (traced) when the line is refused.
    void StartJob(std::unique_ptr<CCommandJob>& job, const std::string& line, TakeStep take);
    void StartCheck();
    void StartMainCommand();
    void TakeOutput();
    void Click(int y);
    void PaintRow(QPainter& dc, const REMOTECMDMESSAGE& message, int top, int width, bool pressed) const;

    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    std::string m_checkCommand;
    std::string m_command;
    std::string m_play;
    CRemoteCmdList m_list;
    int m_page = 0;
    uint32_t m_lastCheck = 0;
    std::unique_ptr<CCommandJob> m_checkJob;
    std::unique_ptr<CCommandJob> m_runJob;
    int m_pressedRow = -1;
};
