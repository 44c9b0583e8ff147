// Projects and keyword-line files: open, save, run and check sums.

#include "KeywordHandlers.h"

#include "CBoundedRead.h"
#include "CDocumentHost.h"
#include "CLineFileRun.h"
#include "CMessageBox.h"
#include "CPNDoc.h"
#include "CursorInsertPoint.h"
#include "CProjectArchive.h"
#include "CProjectReader.h"
#include "FileHelpers.h"
#include "PlainFile.h"
#include "RequestValues.h"
#include "basalt.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace keywords {

namespace {

constexpr size_t PROJECT_SUM_BLOCK = 8192;
constexpr size_t FILE_SUM_BLOCK = 32768;
constexpr const char* RESOURCE_COMMENT = "COMMENT";
constexpr const char* RESOURCE_FAILED = "Can not open Resource File %s";

// A plain file that can be opened now; nothing else is opened, so nothing blocks.
bool CanOpenPlainFile(const std::string& fsPath)
{
    return OpenPlainFile(fsPath.c_str()).IsOpen();
}

// BSD checksum: rotate the 16-bit sum right by one bit, add the byte. -1 when reading stops
// before the end (an error, the program's stop, more than an archive's entry may hold), 0 when the
// file cannot be opened or is larger than that already.
long BsdChecksum(const std::string& fsPath, size_t blockSize)
{
    const UniqueFd file = OpenPlainFile(fsPath.c_str());
    if (!file.IsOpen() || !CBoundedRead::SizeWithinBound(file.Get(), fsPath, ARCHIVE_EXTRACT_LIMIT))
        return 0;
    CBoundedRead reading(fsPath, ARCHIVE_EXTRACT_LIMIT, file.Get());
    std::vector<char> block(blockSize);
    unsigned sum = 0;
    while (const size_t got = reading.Read(block.data(), block.size())) {
        for (size_t i = 0; i < got; ++i) {
            sum = (sum >> 1) + ((sum & 1) << 15);
            sum = (sum + static_cast<unsigned char>(block[i])) & 0xFFFF;
        }
    }
    return reading.AtEnd() ? long(sum) : -1;
}

BOOL WriteSum(REQUESTITEM* request, long sum)
{
    if (int* number = IntOf(request)) {
        *number = int(sum);
        return 1;
    }
    char* text = TextOf(request);
    if (!text)
        return 0;
    snprintf(text, REQUEST_TEXT_SIZE, "%ld", sum);
    return 1;
}

// Hands every line of a keyword-line file to the root; false when the file cannot be opened.
bool RunLineFile(REQUESTITEM* request, CDocumentHost* root, const std::string& fsPath)
{
    const UniqueFd file = OpenPlainFile(fsPath.c_str());
    if (!file.IsOpen())
        return false;
    const CLineFileRun run(file.Get(), KeywordOf(request), fsPath, root->m_hTraceWnd);
    if (run.Refused())
        return true;
    if (CPNDoc* doc = DocumentOf(root))
        return doc->LoadTextFrom(file.Get(), fsPath, run.Source()) != CProjectReader::NotThisKind;
    return CProjectReader([root](const char* line) { root->LoadLine(line); })
               .LoadTextFrom(file.Get(), fsPath, run.Source()) != CProjectReader::NotThisKind;
}

void TraceUnreadable(REQUESTITEM* request, CDocumentHost* root, const char* value)
{
    EDITTRACE(root->m_hTraceWnd, "%s: can not open %s", KeywordOf(request), value);
}

void TraceOutside(REQUESTITEM* request, CDocumentHost* root, const char* value)
{
    EDITTRACE(root->m_hTraceWnd, "%s: %s is not a file below the program folder", KeywordOf(request), value);
}

// `newobject` and `script`: a keyword-line file below the program folder; objects that
// `newobject` makes go where the cursor is.
BOOL RunFileBelowProgramFolder(REQUESTITEM* request, CDocumentHost* root, bool atCursor)
{
    const char* value = SetTextOf(request);
    if (!value)
        return 0;
    const std::string path = PathBelowProgramFolder(value);
    if (path.empty()) {
        TraceOutside(request, root, value);
        return 1;
    }
    std::optional<CursorInsertPoint> insertPoint;
    if (atCursor)
        insertPoint.emplace(*root);
    if (!RunLineFile(request, root, path))
        TraceUnreadable(request, root, value);
    return 1;
}

// The document that `load` or `save` works on; null for other requests and while a project is
// read, since saving or opening then would write or empty the files being read.
CPNDoc* ProjectToOpenOrSave(REQUESTITEM* request, CDocumentHost* root)
{
    CPNDoc* doc = DocumentOf(root);
    if (!SetTextOf(request) || !doc)
        return nullptr;
    if (doc->IsLoading()) {
        EDITTRACE(doc->m_hTraceWnd, "%s: refused while a project is being read", KeywordOf(request));
        return nullptr;
    }
    return doc;
}

}  // namespace

// Any path, by design: the lines of a file anywhere may be run from any line source.
BOOL File(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    if (!value)
        return 0;
    CursorInsertPoint at(*root);
    if (!RunLineFile(request, root, a_MapPath(value)))
        TraceUnreadable(request, root, value);
    return 1;
}

// Get: the sum of the project file; set: the sum of a file below the program folder, written
// into the value. Both use the same checksum, so the two agree on the same file.
BOOL Fp(REQUESTITEM* request, CDocumentHost* root)
{
    if (request->dwOperation == REQ_GET) {
        CPNDoc* doc = DocumentOf(root);
        const std::string saved = doc ? doc->GetSavedPath() : std::string();
        return WriteSum(request, saved.empty() ? 0 : BsdChecksum(a_MapPath(saved), PROJECT_SUM_BLOCK));
    }
    const char* value = SetTextOf(request);
    if (!value)
        return 0;
    const std::string path = PathBelowProgramFolder(value);
    if (path.empty())
        TraceOutside(request, root, value);
    return WriteSum(request, path.empty() ? 0 : BsdChecksum(path, FILE_SUM_BLOCK));
}

BOOL Load(REQUESTITEM* request, CDocumentHost* root)
{
    if (request->dwOperation == REQ_GET)
        return 1;
    CPNDoc* doc = ProjectToOpenOrSave(request, root);
    if (!doc)
        return 0;
    const char* value = TextOf(request);
    // The open empties the document first: a name that opens nothing must not cost the project.
    if (!CanOpenPlainFile(a_MapPath(value))) {
        TraceUnreadable(request, root, value);
        return 0;
    }
    if (doc->OnOpenDocument(value))
        doc->ShowProject();
    return 0;
}

BOOL NewObject(REQUESTITEM* request, CDocumentHost* root) { return RunFileBelowProgramFolder(request, root, true); }

BOOL ResourceFile(REQUESTITEM* request, CDocumentHost* root)
{
    char* text = TextOf(request);
    if (!text)
        return 0;
    if (request->dwOperation == REQ_GET) {
        std::string path = root->GetResourceFile();
        a_MakeRelativePath(path);
        return WriteText(text, path.c_str());
    }
    if (request->dwOperation != REQ_SET)
        return 0;
    root->SetResourceFile(text);
    if (ExtractArchive(nullptr, text, RESOURCE_COMMENT))
        return 1;
    char message[REQUEST_TEXT_SIZE + 64];
    snprintf(message, sizeof message, RESOURCE_FAILED, text);
    a_MessageBox(message, MB_OK | MB_ICONSTOP);
    return 0;
}

// Any folder, but only a project file: the name must end in ".pn" (the archive writer replaces
// nothing but a regular file). "y..." saves under the current name.
BOOL Save(REQUESTITEM* request, CDocumentHost* root)
{
    if (request->dwOperation == REQ_GET)
        return 1;
    CPNDoc* doc = ProjectToOpenOrSave(request, root);
    if (!doc)
        return 0;
    const char* value = TextOf(request);
    if (!*value) {
        EDITTRACE(root->m_hTraceWnd, "save: no file named");
        return 0;
    }
    if (tolower(static_cast<unsigned char>(value[0])) == 'y') {
        doc->DoFileSave();
        return 0;
    }
    if (!HasProjectExtension(value)) {
        EDITTRACE(root->m_hTraceWnd, "save: %.200s: a project file name must end in .pn", value);
        return 0;
    }
    doc->SaveAs(value);
    return 0;
}

BOOL Script(REQUESTITEM* request, CDocumentHost* root) { return RunFileBelowProgramFolder(request, root, false); }

}  // namespace keywords
