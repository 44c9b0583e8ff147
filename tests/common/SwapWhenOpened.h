#pragma once
// Swaps another kind of file in at a path at the moment the plain-file opener has looked at the
// name and is about to open it, as someone else's swap in between would. Once, while it lives.
// The test binary's own openat(2) comes first (SwapWhenOpened.cpp): the program has no hook for it.

#include <functional>
#include <string>

class SwapWhenOpened {
public:
    // `swap` is called with `path` when the opener is about to open that very name.
    SwapWhenOpened(std::string path, std::function<void(const std::string&)> swap);
    ~SwapWhenOpened();
    SwapWhenOpened(const SwapWhenOpened&) = delete;
    SwapWhenOpened& operator=(const SwapWhenOpened&) = delete;

    bool Swapped() const { return m_swapped; }

    // Called by the interposed openat with the name about to be opened.
    static void Opening(const char* name);

private:
    std::string m_path;
    std::function<void(const std::string&)> m_swap;
    bool m_swapped = false;
};
