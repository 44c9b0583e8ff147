#include "SwapWhenOpened.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>

#include <atomic>
#include <cstdarg>

namespace {

std::atomic<SwapWhenOpened*> g_active{nullptr};

using OpenAt = int (*)(int, const char*, int, ...);

OpenAt Next(const char* symbol)
{
    return reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, symbol));
}

// The open that `next` makes, after the swap; the mode is read from `args` when the flags take one.
int OpenAfterSwap(OpenAt next, int folder, const char* name, int flags, va_list args)
{
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
    SwapWhenOpened::Opening(name);
    return next(folder, name, flags, mode);
}

}  // namespace

SwapWhenOpened::SwapWhenOpened(std::string path, std::function<void(const std::string&)> swap)
    : m_path(std::move(path)), m_swap(std::move(swap))
{
    g_active.store(this);
}

SwapWhenOpened::~SwapWhenOpened()
{
    g_active.store(nullptr);
}

void SwapWhenOpened::Opening(const char* name)
{
    SwapWhenOpened* self = g_active.load();
    if (!self || self->m_swapped || !name || self->m_path != name)
        return;
    self->m_swapped = true;
    self->m_swap(self->m_path);
}

// The C library's openat and openat64, named by their symbols (the headers may give either name to
// the other) and exported, so that the program's libraries call these first.
extern "C" __attribute__((visibility("default"))) int SwappingOpenat(int folder, const char* name, int flags, ...)
    __asm__("openat");
extern "C" __attribute__((visibility("default"))) int SwappingOpenat64(int folder, const char* name, int flags, ...)
    __asm__("openat64");

extern "C" int SwappingOpenat(int folder, const char* name, int flags, ...)
{
    static const OpenAt next = Next("openat");
    va_list args;
    va_start(args, flags);
    const int fd = OpenAfterSwap(next, folder, name, flags, args);
    va_end(args);
    return fd;
}

extern "C" int SwappingOpenat64(int folder, const char* name, int flags, ...)
{
    static const OpenAt next = Next("openat64");
    va_list args;
    va_start(args, flags);
    const int fd = OpenAfterSwap(next, folder, name, flags, args);
    va_end(args);
    return fd;
}
