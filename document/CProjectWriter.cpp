/*
 * Writes "main.pn" into a partial file beside the target, which is committed only after every row
 * is written. WriteRows writes the version, administrator and layer lines and the root's keywords.
 * It then makes two passes over a snapshot of the root's hostinfo table: the first saves each
 * top-level object with its layer line, and the second asks each page window to save its
 * connection lines. Progress counts both passes.
 */
#include "CProjectWriter.h"

#include "CDocumentHost.h"
#include "CLayerList.h"
#include "CPartialFile.h"
#include "FileHelpers.h"
#include "WindowFunctions.h"
#include "basalt.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Objects inside other windows are written by those windows.
bool IsTopLevel(HOSTINFO* object, HWND rootWindow)
{
    // An object with no live window counts as top level, so it is still saved by the first pass.
    HWND window = object->m_hWnd;
    if (!window || !a_IsWindow(window))
        return true;
    HWND parent = GetParent(window);
    return !parent || parent == rootWindow;
}

std::vector<HOSTINFO*> Objects(CDocumentHost* root)
{
    // Entries without a value are skipped.
    std::vector<HOSTINFO*> objects;
    for (auto* entry = root->GetHostinfoTable()->GetFirst(); entry; entry = entry->next)
        if (entry->value)
            objects.push_back(entry->value);
    return objects;
}

void WriteRows(FILE* file, const CProjectWriter::Content& content, const CProjectWriter::ProgressSink& progress)
{
    HANDLE handle = file;
    a_WriteText(handle, "version=" + content.version + "\r\n");
    a_WriteText(handle, "password=Administrator," + content.administratorPassword + ",1\r\n");
    if (content.layers)
        for (const auto& layer : content.layers->Layers())
            a_WriteText(handle, CLayerList::FormatLine(*layer) + "\r\n");
    CDocumentHost* root = content.root;
    // Without a root, the file holds only the version, administrator and layer lines.
    if (!root)
        return;
    a_SaveObject(root, file);

    // Objects may not vanish while they write, but a list taken first keeps the walk simple.
    const std::vector<HOSTINFO*> objects = Objects(root);
    // Each object advances the position once in each pass; with 10 objects the range is 20.
    const size_t range = objects.size() * 2;
    size_t position = 0;
    for (HOSTINFO* object : objects) {
        if (IsTopLevel(object, root->m_hWnd)) {
            a_SaveObject(object, file);
            a_WriteText(handle, std::string(object->GetName()) + "*layer=" +
                                    print_list_based_char(&object->m_dwLayers, 32, 0, 'u') + "\r\n");
        }
        if (progress)
            progress(++position, range);
    }
    for (HOSTINFO* object : objects) {
        HWND window = object->m_hWnd;
        if (window && a_IsWindow(window)) {
            HOSTINFO* top = a_FindRootHostinfo(object);
            // Only windows whose direct parent is their root hostinfo's window send their save.
            if (top && GetParent(window) && GetParent(window) == top->m_hWnd)
                a_SendSave(window, file, 1);
        }
        if (progress)
            progress(++position, range);
    }
}

}  // namespace

bool CProjectWriter::WriteMainFile(const std::string& fsPath, const Content& content, const ProgressSink& progress)
{
    CPartialFile partial;
    // The file is created as 0600, so the password is never readable by others, even before the
    // commit.
    if (!partial.CreateBeside(fsPath, 0600)) {
        TRACE("can not create a temporary file beside %s: %s\n", fsPath.c_str(), strerror(errno));
        return false;
    }
    FILE* file = partial.Stream();
    if (!file) {
        TRACE("can not open %s: %s\n", partial.Path().c_str(), strerror(errno));
        return false;
    }
    WriteRows(file, content, progress);
    if (partial.Commit(fsPath, CPartialFile::Permissions::OwnerOnly))
        return true;
    TRACE("writing %s failed: %s\n", fsPath.c_str(), strerror(errno));
    return false;
}
