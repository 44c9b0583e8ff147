#include "AddStations.h"

#include "CreateDeviceRules.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// A file made with a unique name in the temporary folder; removed when this goes.
class TemporaryLineFile {
public:
    TemporaryLineFile()
    {
        std::string pattern = a_MakeFullTempPathName("") + "/newXXXXXX.pn";
        m_fd = mkstemps(pattern.data(), 3);
        if (m_fd >= 0)
            m_path = pattern;
        else
            TRACE("Vexo: no file for the new stations in %s: %s\n", pattern.c_str(), strerror(errno));
    }
    ~TemporaryLineFile()
    {
        Close();
        if (!m_path.empty())
            unlink(m_path.c_str());
    }
    TemporaryLineFile(const TemporaryLineFile&) = delete;
    TemporaryLineFile& operator=(const TemporaryLineFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }

    // Writes all of `text` and closes the file; false (traced) when that fails.
    bool WriteAndClose(const std::string& text)
    {
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = write(m_fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                TRACE("Vexo: writing %s failed: %s\n", m_path.c_str(), strerror(errno));
                return false;
            }
            done += size_t(n);
        }
        return Close();
    }

private:
    bool Close()
    {
        if (m_fd < 0)
            return true;
        const bool closed = close(m_fd) == 0;
        m_fd = -1;
        return closed;
    }

    int m_fd = -1;
    std::string m_path;
};

}  // namespace

bool AskCreateRequest(HOSTINFO* node, CCreateDevicePrompt& prompt, VexoCreateRequest& request)
{
    request = VexoCreateRequest{};
    CCreateDeviceForm form = InitialCreateForm(node);
    return prompt.Ask(form, [&request](CCreateDeviceForm& entered) { return ConfirmCreateForm(entered, request); });
}

LRESULT AddStations(HOSTINFO* node, CCreateDevicePrompt& prompt)
{
    HOSTINFO* root = node ? a_FindRootHostinfo(node) : nullptr;
    if (!root || !root->m_hWnd) {
        TRACE("Vexo: no project window to add wall stations to\n");
        return 0;
    }
    VexoCreateRequest request;
    if (!AskCreateRequest(node, prompt, request))
        return 0;
    TemporaryLineFile file;
    if (!file.IsOpen() || !file.WriteAndClose(StationLines(request)))
        return 0;
    return a_LoadFile(nullptr, root->m_hWnd, file.Path().c_str()) ? 1 : 0;
}
