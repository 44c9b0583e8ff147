/*
 * Feed routes each byte. In data mode, any byte but IAC is looked up in a table built at compile
 * time. IAC, and every byte while a negotiation is open, steps a state machine that swallows the
 * negotiation.
 */
#include "TelnetLineEditor.h"

#include <array>
#include <initializer_list>

namespace {

enum class Action : uint8_t { Append, Run, Discard, Erase, Ignore };

constexpr unsigned char IAC = 255;
constexpr unsigned char SB = 250;
constexpr unsigned char SE = 240;
constexpr unsigned char WILL = 251;
constexpr unsigned char DONT = 254;

constexpr std::array<Action, 256> MakeActions()
{
    std::array<Action, 256> actions{};
    actions.fill(Action::Append);
    actions[13] = Action::Run;
    actions[3] = Action::Discard;
    actions[8] = Action::Erase;
    for (int byte : {0, 5, 10, 24, 27, 31, 32, 33, 34, 39})
        actions[byte] = Action::Ignore;
    // Bytes 240 to 255 never reach a line. In data mode 255 does not even come here, since Feed
    // hands it to the negotiation.
    for (int byte = 240; byte <= 255; ++byte)
        actions[byte] = Action::Ignore;
    return actions;
}

constexpr std::array<Action, 256> kActions = MakeActions();

}  // namespace

void TelnetLineEditor::Feed(const char* data, size_t size, const LineHandler& complete)
{
    for (size_t i = 0; i < size; ++i) {
        auto byte = static_cast<unsigned char>(data[i]);
        if (m_mode == Mode::Data && byte != IAC)
            FeedData(byte, complete);
        else
            FeedNegotiation(byte);
    }
}

void TelnetLineEditor::FeedData(unsigned char byte, const LineHandler& complete)
{
    switch (kActions[byte]) {
    case Action::Append:
        // Past the limit, the first LINE_LIMIT bytes are kept and the line is only flagged; the
        // carriage return passes the flag to the handler.
        if (m_line.size() < LINE_LIMIT)
            m_line.push_back(char(byte));
        else
            m_overlong = true;
        break;
    case Action::Run:
        complete(m_line, m_overlong);
        m_line.clear();
        m_overlong = false;
        break;
    case Action::Discard:
        m_line.clear();
        m_overlong = false;
        break;
    case Action::Erase:
        // Once a line is overlong, its kept text is not what was typed last, so backspace leaves
        // it alone.
        if (!m_line.empty() && !m_overlong)
            m_line.pop_back();
        break;
    case Action::Ignore:
        break;
    }
}

void TelnetLineEditor::FeedNegotiation(unsigned char byte)
{
    switch (m_mode) {
    case Mode::Data:  // IAC
        m_mode = Mode::Command;
        break;
    case Mode::Command:
        // WILL through DONT take one option byte: IAC WILL 1 goes to Command, then Option, then
        // back to Data.
        if (byte >= WILL && byte <= DONT) {
            m_mode = Mode::Option;
        } else if (byte == SB) {
            m_mode = Mode::Subnegotiation;
            m_subnegotiationLength = 0;
        } else {
            m_mode = Mode::Data;  // a one-byte command, or an escaped 255 (never part of a line)
        }
        break;
    case Mode::Option:
        m_mode = Mode::Data;
        break;
    case Mode::Subnegotiation:
        if (byte == IAC)
            m_mode = Mode::SubnegotiationCommand;
        else if (++m_subnegotiationLength > SUBNEGOTIATION_LIMIT)
            m_mode = Mode::Data;
        break;
    case Mode::SubnegotiationCommand:
        // Only IAC SE closes it. IAC followed by anything else, such as an escaped 255, resumes
        // the subnegotiation.
        m_mode = byte == SE ? Mode::Data : Mode::Subnegotiation;
        break;
    }
}
