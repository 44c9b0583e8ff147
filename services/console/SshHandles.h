/*
 * Deleters that call libssh's own free function for each kind of handle, and unique_ptr aliases
 * built on them, so a key, session, channel, message, event or bind is freed when its owner is
 * destroyed or reset. Calling release hands the handle on without freeing it.
 */
#pragma once
// Owners of libssh's handles: each frees its handle when it goes.

#include <libssh/libssh.h>
#include <libssh/server.h>

#include <memory>

struct SshKeyFree {
    void operator()(ssh_key key) const { ssh_key_free(key); }
};
struct SshSessionFree {
    void operator()(ssh_session session) const { ssh_free(session); }
};
struct SshChannelFree {
    void operator()(ssh_channel channel) const { ssh_channel_free(channel); }
};
struct SshMessageFree {
    void operator()(ssh_message message) const { ssh_message_free(message); }
};
struct SshEventFree {
    void operator()(ssh_event event) const { ssh_event_free(event); }
};
struct SshBindFree {
    void operator()(ssh_bind bind) const { ssh_bind_free(bind); }
};

using SshKeyPtr = std::unique_ptr<ssh_key_struct, SshKeyFree>;
using SshSessionPtr = std::unique_ptr<ssh_session_struct, SshSessionFree>;
using SshChannelPtr = std::unique_ptr<ssh_channel_struct, SshChannelFree>;
using SshMessagePtr = std::unique_ptr<ssh_message_struct, SshMessageFree>;
using SshEventPtr = std::unique_ptr<ssh_event_struct, SshEventFree>;
using SshBindPtr = std::unique_ptr<ssh_bind_struct, SshBindFree>;
