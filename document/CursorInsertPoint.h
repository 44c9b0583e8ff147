#pragma once
// While it lives, objects made from lines go where the cursor is; the insert point that was set
// before comes back afterwards (none, unless the lines run from a paste or a nested file).

#include "CDocumentHost.h"

class CursorInsertPoint {
public:
    explicit CursorInsertPoint(CDocumentHost& root) : m_root(root), m_previous(root.GetInsertPoint())
    {
        root.SetInsertPointToCursor();
    }
    ~CursorInsertPoint() { m_root.SetInsertPoint(m_previous); }
    CursorInsertPoint(const CursorInsertPoint&) = delete;
    CursorInsertPoint& operator=(const CursorInsertPoint&) = delete;

private:
    CDocumentHost& m_root;
    POINT m_previous;
};
