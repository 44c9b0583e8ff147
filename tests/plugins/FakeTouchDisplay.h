#pragma once
// A touch display at the far end of a pseudo-terminal pair: the port under test opens the pair's
// terminal side by its path, the display reads the commands from the other side, takes them
// apart (frame start, doubled 0xAA, opcode, arguments, "DT" text up to its NUL) and answers each
// with one acknowledge byte, or never. Touch reports are sent with Send.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

class FakeTouchDisplay {
public:
    enum class Acknowledge { EveryCommand, Never };
    static constexpr uint8_t ACK = 0x06;

    struct Command {
        std::string opcode;
        std::vector<uint8_t> arguments;  // the 16-bit ones high byte first; a text's characters
        std::vector<uint8_t> bytes;      // as they came over the line, frame start included
        uint16_t Word(size_t at) const { return uint16_t(arguments.at(at) << 8 | arguments.at(at + 1)); }
        std::string Text() const { return {arguments.begin(), arguments.end()}; }
    };

    explicit FakeTouchDisplay(Acknowledge acknowledge = Acknowledge::EveryCommand) : m_acknowledge(acknowledge)
    {
        termios raw{};
        cfmakeraw(&raw);
        char name[128] = {};
        if (openpty(&m_display, &m_terminal, name, &raw, nullptr) != 0)
            ADD_FAILURE() << "no pseudo-terminal";
        m_path = name;
        m_thread = std::jthread([this](std::stop_token stop) { Run(stop); });
    }
    ~FakeTouchDisplay()
    {
        m_thread.request_stop();
        m_thread.join();
        close(m_display);
        close(m_terminal);
    }

    // The terminal side's device, as a port name.
    const std::string& Path() const { return m_path; }
    // The terminal side as the test holds it open (its input queue is the port's).
    int Terminal() const { return m_terminal; }

    void Send(const std::vector<uint8_t>& bytes) { ASSERT_EQ(write(m_display, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

    // Waits until at least `count` commands have come in (false after `timeout`, when one is given).
    bool WaitForCommands(size_t count, std::optional<std::chrono::milliseconds> timeout = std::nullopt)
    {
        std::unique_lock lock(m_mutex);
        const auto arrived = [&] { return m_commands.size() >= count; };
        if (!timeout) {
            m_arrived.wait(lock, arrived);
            return true;
        }
        return m_arrived.wait_for(lock, *timeout, arrived);
    }
    std::vector<Command> Commands() const
    {
        std::lock_guard lock(m_mutex);
        return m_commands;
    }

private:
    void Run(const std::stop_token& stop)
    {
        while (!stop.stop_requested()) {
            pollfd wait{m_display, POLLIN, 0};
            if (poll(&wait, 1, 20) <= 0)
                continue;
            uint8_t bytes[256];
            const ssize_t count = read(m_display, bytes, sizeof bytes);
            for (ssize_t i = 0; i < count; ++i)
                Take(bytes[i]);
        }
    }

    // One byte of the line: outside a text a lone 0xAA starts a frame, a doubled one is a byte.
    void Take(uint8_t byte)
    {
        if (m_inText) {
            m_current.bytes.push_back(byte);
            if (byte == 0)
                Complete();
            else
                m_current.arguments.push_back(byte);
            return;
        }
        if (!m_pendingStart && byte == 0xAA) {
            m_pendingStart = true;
            return;
        }
        if (m_pendingStart && byte != 0xAA) {
            m_current = Command{};
            m_current.bytes = {0xAA};
            m_inFrame = true;
        } else if (m_pendingStart) {
            m_current.bytes.push_back(0xAA);
        }
        m_pendingStart = false;
        if (!m_inFrame)
            return;
        m_current.bytes.push_back(byte);
        const size_t opcodeLength = (m_current.opcode.empty() ? byte : m_current.opcode.front()) == 'A' ? 3 : 2;
        if (m_current.opcode.size() < opcodeLength) {
            m_current.opcode.push_back(char(byte));
            m_inText = m_current.opcode == "DT";
            return;
        }
        m_current.arguments.push_back(byte);
        if (m_current.arguments.size() == ArgumentCount(m_current.opcode))
            Complete();
    }
    static size_t ArgumentCount(const std::string& opcode)
    {
        if (opcode == "ACB" || opcode == "ACF")
            return 3;
        if (opcode == "DR")
            return 5;
        return 4;
    }
    void Complete()
    {
        {
            std::lock_guard lock(m_mutex);
            m_commands.push_back(m_current);
        }
        m_current = Command{};
        m_inFrame = m_inText = false;
        if (m_acknowledge == Acknowledge::EveryCommand)
            (void)!write(m_display, &ACK, 1);
        m_arrived.notify_all();
    }

    Acknowledge m_acknowledge;
    int m_display = -1;
    int m_terminal = -1;
    std::string m_path;
    Command m_current;
    bool m_pendingStart = false;
    bool m_inFrame = false;
    bool m_inText = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<Command> m_commands;
    std::jthread m_thread;
};
