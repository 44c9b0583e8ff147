#pragma once
// Swaps another kind of file in at a path at the moment the plain-file opener has looked at the
// name and is about to open it, as someone else's swap in between would. Once, while it lives.

#include "PlainFile.h"

#include <atomic>
#include <functional>
#include <string>

class SwapWhenOpened {
public:
    // `swap` is called with `path` when the opener is about to open that very name.
    SwapWhenOpened(std::string path, std::function<void(const std::string&)> swap)
        : m_path(std::move(path)), m_swap(std::move(swap))
    {
        s_active.store(this);
        SetPlainFileOpenHook(&Hook);
    }
    ~SwapWhenOpened()
    {
        SetPlainFileOpenHook(nullptr);
        s_active.store(nullptr);
    }
    SwapWhenOpened(const SwapWhenOpened&) = delete;
    SwapWhenOpened& operator=(const SwapWhenOpened&) = delete;

    bool Swapped() const { return m_swapped; }

private:
    static void Hook(int, const char* name)
    {
        SwapWhenOpened* self = s_active.load();
        if (!self || self->m_swapped || self->m_path != name)
            return;
        self->m_swapped = true;
        self->m_swap(self->m_path);
    }

    static inline std::atomic<SwapWhenOpened*> s_active{nullptr};
    std::string m_path;
    std::function<void(const std::string&)> m_swap;
    bool m_swapped = false;
};
