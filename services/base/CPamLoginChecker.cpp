// The system's accounts through PAM: authentication, then the account check (expiry, access
// rules). The password lives only in the conversation and is never traced.

#include "CLoginChecker.h"

#include "basalt.h"

#include <pwd.h>
#include <security/pam_appl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Points at the caller's strings and reaches Converse as its data pointer; valid only during
// Check.
struct Credentials {
    const std::string* user;
    const std::string* password;
};

// Each answer is wiped before it is freed, so no copy of the password stays in freed memory; null
// answers for skipped messages are passed over.
void FreeResponses(pam_response* responses, int count)
{
    for (int i = 0; i < count; ++i) {
        if (responses[i].resp) {
            explicit_bzero(responses[i].resp, std::strlen(responses[i].resp));
            free(responses[i].resp);
        }
    }
    free(responses);
}

// Answers the modules' prompts: the password where input is hidden, the user name where shown.
int Converse(int count, const pam_message** messages, pam_response** responses, void* data)
{
    // A zero or negative count, or missing output or data, is refused before anything is
    // allocated.
    if (count <= 0 || !responses || !data)
        return PAM_CONV_ERR;
    const auto* credentials = static_cast<const Credentials*>(data);
    // calloc leaves every resp null, so messages that need no answer stay null and FreeResponses
    // can walk the whole array. PAM frees what it receives.
    auto* answers = static_cast<pam_response*>(calloc(size_t(count), sizeof(pam_response)));
    if (!answers)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        switch (messages[i]->msg_style) {
        case PAM_PROMPT_ECHO_OFF:
            answers[i].resp = strdup(credentials->password->c_str());
            break;
        case PAM_PROMPT_ECHO_ON:
            answers[i].resp = strdup(credentials->user->c_str());
            break;
        case PAM_ERROR_MSG:
        case PAM_TEXT_INFO:
            // Error and info texts need no answer, and they skip the allocation check below.
            continue;
        default:
            // An unknown prompt style ends the conversation with an error.
            FreeResponses(answers, count);
            return PAM_CONV_ERR;
        }
        if (!answers[i].resp) {
            FreeResponses(answers, count);
            return PAM_BUF_ERR;
        }
    }
    *responses = answers;
    return PAM_SUCCESS;
}

// The server waits before a refusal itself; the modules' own delay is not wanted on top.
void NoFailDelay(int, unsigned, void*) {}

bool FillAccount(const char* user, LoginAccount& account)
{
    // sysconf gives -1 when there is no fixed limit; 16384 bytes are used then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    // A lookup error and a user with no entry both give false.
    if (getpwnam_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    account.user = found->pw_name;
    account.uid = found->pw_uid;
    account.gid = found->pw_gid;
    // A missing home directory becomes an empty string.
    account.home = found->pw_dir ? found->pw_dir : "";
    return true;
}

bool IsPlainText(const std::string& text)
{
    // Control bytes below 0x20 and DEL make the name invalid; bytes from 0x80 up pass.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

class CPamLoginChecker : public CLoginChecker {
public:
    explicit CPamLoginChecker(std::string service) : m_service(std::move(service)) {}

    bool Check(const std::string& user, const std::string& password, LoginAccount& account) override
    {
        // The password only may not hold a NUL, since strdup of c_str would copy just the part
        // before it.
        if (user.empty() || password.empty() || !IsPlainText(user) || password.find('\0') != std::string::npos)
            return false;
        // Modules are not all safe to run at the same time.
        std::lock_guard<std::mutex> lock(m_mutex);
        Credentials credentials{&user, &password};
        const pam_conv conversation{Converse, &credentials};
        pam_handle_t* handle = nullptr;
        int status = pam_start(m_service.c_str(), user.c_str(), &conversation, &handle);
        if (status != PAM_SUCCESS) {
            TRACE("pam_start failed(%d)\n", status);
            return false;
        }
        // Installs the no-op callback in place of the modules' delay after a failure.
        pam_set_item(handle, PAM_FAIL_DELAY, reinterpret_cast<const void*>(&NoFailDelay));
        // PAM_DISALLOW_NULL_AUTHTOK refuses an account whose password is empty.
        status = pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
        if (status == PAM_SUCCESS)
            status = pam_acct_mgmt(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
        const void* name = nullptr;
        // The account is filled from PAM_USER, the name the modules settled on, which may differ
        // from the name given.
        bool ok = status == PAM_SUCCESS && pam_get_item(handle, PAM_USER, &name) == PAM_SUCCESS && name
            && FillAccount(static_cast<const char*>(name), account);
        // Reached on every path after pam_start succeeded, with the last status.
        pam_end(handle, status);
        return ok;
    }

private:
    std::string m_service;
    std::mutex m_mutex;
};

} // namespace

// The service selects the PAM configuration. Each checker has its own mutex, so only calls on the
// same checker are serialized.
std::unique_ptr<CLoginChecker> CreatePamLoginChecker(const std::string& service)
{
    return std::make_unique<CPamLoginChecker>(service);
}
