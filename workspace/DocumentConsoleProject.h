#pragma once
// The console's view of the open document beside its object tree: the project's layers, read at
// each line of a logged-in user on the user-interface thread.

#include "ConsoleProject.h"

class CDocumentHost;

class DocumentConsoleProject final : public ConsoleProject {
public:
    // Follows the owner's root pointer, which becomes null when the root goes.
    explicit DocumentConsoleProject(CDocumentHost* const& root) : m_root(root) {}

    uint32_t LayerNumbers() const override;

private:
    CDocumentHost* const& m_root;
};
