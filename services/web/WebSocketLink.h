#pragma once
// What a session may do with its WebSocket. The door makes the link; every call is made
// on the door's thread, and each stays harmless after the socket closed.

#include <cstddef>
#include <functional>
#include <string>

struct WebSocketLink {
    std::function<void(std::string)> send;              // queues a text message to the client
    std::function<size_t()> queued;                     // bytes waiting to be written to the client
    std::function<void(int code, std::string reason)> close;  // ends the socket (a WebSocket close code)
    std::function<void(std::string)> sendBinary;        // queues a binary message to the client
};
