// CPNDoc: saving a project. The main file and the users are written into the working folder, then
// packed over the target archive; a failed save leaves the document as it was, still modified.

#include "CPNDoc.h"

#include "CProjectArchive.h"
#include "CProjectWriter.h"
#include "CStatusProgress.h"
#include "CUserArchive.h"
#include "RecoveryCopyFiles.h"
#include "basalt.h"
#include "CMessageBox.h"
#include "CSettingsProfile.h"
#include "StopCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* PACK_FAILED = "Saving Document failed!\nMaybe Project File is in Use by another Instance    ";
constexpr const char* DISK_FULL = "Saving Document failed!\nThe disk is full    ";
constexpr const char* NOT_A_FILE = "Saving Document failed!\nThe target is no plain file    ";
// Followed by why the project's files can not be packed (a bound of the open, a file).
constexpr const char* SAVE_FAILED = "Saving Document failed!\n";
constexpr const char* WRITE_FAILED = "Saving Document failed!\nThe project's working files can not be written    ";
constexpr const char* ADMINISTRATOR_PASSWORD = "AdministratorPassword";
// The status-bar text while the main file is written.
constexpr const char* SAVING = "Saving ...";

// What a failed archive write tells the user: a full disk and a target that is no file are said
// as such; anything else may be another program holding the file.
const char* PackFailure(int systemError)
{
    switch (systemError) {
    case ENOSPC:
    case EDQUOT:
        return DISK_FULL;
    case EISDIR:
    case EEXIST:
        return NOT_A_FILE;
    default:
        return PACK_FAILED;
    }
}

std::string AdministratorPassword()
{
    if (!CSettingsProfile::Contains(CPNDoc::SETTINGS, ADMINISTRATOR_PASSWORD)) {
        TRACE("warning: no %s in the settings; projects get an administrator line without password\n",
              ADMINISTRATOR_PASSWORD);
        return {};
    }
    return CSettingsProfile::ReadString(CPNDoc::SETTINGS, ADMINISTRATOR_PASSWORD);
}

}  // namespace

BOOL CPNDoc::OnSaveDocument(const char* path)
{
    const std::string target = path ? path : "";
    const std::string previousSaved = m_savedPath;
    const std::string previousResource = GetResourceFile();
    const std::string previousPath = m_pathName;
    auto fail = [&](const char* message) {
        m_savedPath = previousSaved;
        SetResourceFile(previousResource);
        m_pathName = previousPath;
        a_MessageBox(message, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
        SetModifiedFlag(TRUE);
        return FALSE;
    };
    m_savedPath = target;
    SetResourceFile(target);
    // Both working files must be complete before they are packed over the previous archive.
    if (!WriteMainFile() || !WriteUsers())
        return fail(WRITE_FAILED);
    m_pathName = target;
    int error = 0;
    std::string refusal;
    if (!PackTempFolder(nullptr, target.c_str(), &error, nullptr, &refusal)) {
        const std::string message = refusal.empty() ? PackFailure(error) : SAVE_FAILED + refusal;
        return fail(message.c_str());
    }
    StoreLastProject(m_startWithLastProject && m_startWithLastProject());
    ClearObjectModifiedFlags();
    SetModifiedFlag(FALSE);
    return TRUE;
}

bool CPNDoc::WriteMainFile()
{
    CProjectWriter::Content content;
    content.version = GetProgramVersionText();
    content.administratorPassword = AdministratorPassword();
    content.layers = &m_layers;
    content.root = this;
    CStatusProgress progress(GetFrame(), SAVING);
    return CProjectWriter::WriteMainFile(a_MakeFullTempPathName(MAIN_FILE), content,
                                         [&progress](size_t position, size_t range) { progress.SetPos(position, range); });
}

bool CPNDoc::WriteUsers()
{
    return CUserArchive::Write(a_MakeFullTempPathName(USER_FILE), m_users.Records());
}

void CPNDoc::ReadUsers()
{
    const std::string archive = a_MakeFullTempPathName(USER_FILE);
    if (!fs::exists(archive))
        return;
    CUserArchive::Read(archive, [this](const char* line) { LoadLine(line); });
}

BOOL CPNDoc::DoFileSave()
{
    return SaveAs(m_pathName.c_str());
}

BOOL CPNDoc::SaveAs(const char* name)
{
    std::string target = name ? name : "";
    if (target.empty())
        target = m_pathName;
    if (target.empty())
        target = "Untitled.pn";
    // A failed save removes only what it began itself: the archive's temporary file.
    if (!OnSaveDocument(target.c_str()))
        return FALSE;
    SetPathName(target);
    return TRUE;
}

BOOL CPNDoc::SaveModified()
{
    if (FoldObjectModifiedFlags())
        SetModifiedFlag(TRUE);
    if (!IsModified())
        return TRUE;
    const std::string title = m_pathName.empty() ? std::string("Untitled") : a_GetFileTitle(m_pathName.c_str());
    switch (a_MessageBox("Save changes to " + title + "?", MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoFileSave();
    default:
        return TRUE;
    }
}

void CPNDoc::SetPathName(const std::string& path)
{
    m_pathName = !m_savedPath.empty() && m_savedPath != path ? m_savedPath : path;
    a_SetDocumentPath(m_pathName);
}

bool CPNDoc::SetSavedPath(const std::string& path)
{
    if (!path.empty()) {
        std::string fsPath = path;
        a_MakeFullPathName2(fsPath);
        std::error_code ec;
        if (!fs::is_directory(fs::path(fsPath).parent_path(), ec)) {
            TRACE("projectfile %s: its folder does not exist here; the opened file is kept\n", path.c_str());
            return false;
        }
    }
    m_savedPath = path.substr(0, TEXT_LIMIT);
    return true;
}

void CPNDoc::StoreLastProject(bool store)
{
    CSettingsProfile::WriteString(SETTINGS, "LastProject", store ? m_pathName : std::string());
}

// ---- the recovery copy ----------------------------------------------------------------------------

namespace {

constexpr const char* PROJECTS_FOLDER = "Projects";

std::string RecoveryTitle(const std::string& pathName)
{
    return pathName.empty() ? std::string("Untitled") : fs::path(pathName).stem().string();
}

int64_t ReadNanoseconds(const char* key)
{
    const std::string text = CSettingsProfile::ReadString(CPNDoc::SETTINGS, key);
    char* end = nullptr;
    errno = 0;
    const long long value = strtoll(text.c_str(), &end, 10);
    return errno == 0 && end != text.c_str() && *end == '\0' ? int64_t(value) : 0;
}

}  // namespace

std::string CPNDoc::GetRecoveryCopyPath() const
{
    return RecoveryCopyFiles::UsualName(GetSaveFolder(), RecoveryTitle(m_pathName));
}

// The working files are written as for a save, but packed into the copy only: nothing that names
// the project's file changes, so the next save still goes to the project. The copy is what the
// stop asks for, so the stop does not end its packing; and it is the last chance for the changes,
// so a file or folder of Temp that can not be packed is left out of it (named in the log pane),
// not the copy; and a name that can not be written gives way to one of its own.
std::string CPNDoc::SaveRecoveryCopy()
{
    const StopCheckSuspended copyAtTheStop;
    if (FoldObjectModifiedFlags())
        SetModifiedFlag(TRUE);
    if (!IsModified())
        return {};
    const std::string usual = GetRecoveryCopyPath();
    std::vector<LeftOutFile> leftOut;
    std::string copy;
    if (WriteMainFile() && WriteUsers())
        copy = RecoveryCopyFiles::Pack(usual, RecoveryTitle(m_pathName), leftOut);
    for (const LeftOutFile& file : leftOut)
        EDITTRACE(m_hTraceWnd, "%s is not in the recovery copy: %s", file.path.c_str(), file.reason.c_str());
    if (copy.empty()) {
        TRACE("the unsaved changes could not be written to the recovery copy %s\n", usual.c_str());
        return {};
    }
    if (copy != usual) {
        EDITTRACE(m_hTraceWnd, "%s could not be written; the recovery copy is %s", usual.c_str(), copy.c_str());
        const std::string kept =
            RecoveryCopyFiles::KeepOwnNames(copy, RecoveryTitle(m_pathName), ReadNanoseconds(RECOVERY_COPY_NAMED));
        if (!kept.empty())
            EDITTRACE(m_hTraceWnd, "%s", kept.c_str());
    }
    CSettingsProfile::WriteString(SETTINGS, RECOVERY_COPY, copy);
    TRACE("unsaved changes written to the recovery copy %s\n", copy.c_str());
    return copy;
}

// The settings may have missed a copy (their file could not be written at the stop): the places a
// copy goes to are looked at as well, for copies newer than the newest one named before.
void CPNDoc::ReportRecoveryCopy()
{
    int64_t newest = ReadNanoseconds(RECOVERY_COPY_NAMED);
    const std::vector<RecoveryCopyFiles::Found> copies =
        RecoveryCopyFiles::CopiesToName(CSettingsProfile::ReadString(SETTINGS, RECOVERY_COPY),
                                        {GetSaveFolder(), a_MapPath(PROJECTS_FOLDER), a_GetProgramFolder()}, newest);
    if (copies.empty())
        return;
    for (const RecoveryCopyFiles::Found& copy : copies) {
        EDITTRACE(m_hTraceWnd, "The last run was stopped with unsaved changes; they are in the recovery copy %s",
                  copy.path.c_str());
        newest = std::max(newest, copy.modified);
    }
    CSettingsProfile::WriteString(SETTINGS, RECOVERY_COPY, "");
    CSettingsProfile::WriteString(SETTINGS, RECOVERY_COPY_NAMED, std::to_string(newest));
}
