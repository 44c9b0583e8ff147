#pragma once
// Tells ThreadSanitizer of a hand-over between threads that it cannot see: Qt, which is not
// instrumented, carries a queued call to the user-interface thread under a lock of its own.
// The sending thread releases a token before it queues, the receiving thread acquires it when
// the call arrives, so what the sender did before queuing is ordered before the call, as Qt's
// lock orders it. Without the sanitizer both do nothing.

#if defined(__SANITIZE_THREAD__)
#define KELONET_TSAN_HAND_OVER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KELONET_TSAN_HAND_OVER 1
#endif
#endif

#ifdef KELONET_TSAN_HAND_OVER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

inline void HandOverRelease([[maybe_unused]] void* token)
{
#ifdef KELONET_TSAN_HAND_OVER
    __tsan_release(token);
#endif
}

inline void HandOverAcquire([[maybe_unused]] void* token)
{
#ifdef KELONET_TSAN_HAND_OVER
    __tsan_acquire(token);
#endif
}
