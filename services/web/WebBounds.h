#pragma once
// The web door's bounds, each named in README.md: what a client may send before the door refuses
// it, how long it may take, and how much the door keeps for it. A request is refused at the bound
// before the bytes past it are read; a client that keeps to none of them costs the door at most
// these amounts.

#include <chrono>
#include <cstddef>

namespace WebBounds {

// The request line and the header fields up to the blank line.
inline constexpr size_t HEAD_BYTES = 16 * 1024;
// A request's body: a larger Content-Length is refused before the body is read.
inline constexpr size_t BODY_BYTES = 1024 * 1024;
// A WebSocket message (and so each of its frames) from a client.
inline constexpr size_t SOCKET_MESSAGE_BYTES = 1024 * 1024;
// Connections at once: from one address, and from all.
inline constexpr size_t CONNECTIONS_PER_ADDRESS = 16;
inline constexpr size_t CONNECTIONS = 64;
// The TLS handshake, the request's head and then its body must each arrive within these times; a
// client that trickles them is closed.
inline constexpr std::chrono::seconds HANDSHAKE_TIME{5};
inline constexpr std::chrono::seconds HEAD_TIME{10};
inline constexpr std::chrono::seconds BODY_TIME{30};
// Bytes written to a WebSocket client and not yet taken by it: past this the client is too slow
// and its socket is closed (its session drops its oldest pushes well before).
inline constexpr size_t QUEUED_BYTES = 4 * 1024 * 1024;

}  // namespace WebBounds
