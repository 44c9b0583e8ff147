/*
 * Maps each received byte to one of five actions through a compile-time table. The only state kept
 * is the pending line and whether it overran the limit.
 */
#include "TelnetLineEditor.h"

#include "WipedText.h"

#include <array>
#include <initializer_list>

namespace {

enum class Action : uint8_t { Append, Run, Discard, Erase, Ignore };

constexpr std::array<Action, 256> MakeActions()
{
    std::array<Action, 256> actions{};
    // Every byte not named below is appended as it is, bytes 128 to 239 included.
    actions.fill(Action::Append);
    actions[13] = Action::Run;
    actions[3] = Action::Discard;
    actions[8] = Action::Erase;
    for (int byte : {0, 5, 10, 24, 27, 31, 32, 33, 34, 39})
        actions[byte] = Action::Ignore;
    for (int byte = 240; byte <= 255; ++byte)
        actions[byte] = Action::Ignore;
    return actions;
}

constexpr std::array<Action, 256> kActions = MakeActions();

}  // namespace

TelnetLineEditor::~TelnetLineEditor()
{
    Wipe(m_line);
}

void TelnetLineEditor::Feed(const char* data, size_t size, const LineHandler& complete)
{
    // The cast keeps the table index within 0 to 255 even where char is signed.
    for (size_t i = 0; i < size; ++i)
        FeedByte(static_cast<unsigned char>(data[i]), complete);
}

void TelnetLineEditor::FeedByte(unsigned char byte, const LineHandler& complete)
{
    switch (kActions[byte]) {
    case Action::Append:
        // At most LINE_LIMIT bytes are kept; any further appended byte only marks the line
        // overlong, until it ends.
        if (m_line.size() < LINE_LIMIT)
            m_line.push_back(char(byte));
        else
            m_overlong = true;
        break;
    case Action::Run:
        // The handler sees the line before it is wiped, so it must copy whatever it keeps.
        complete(m_line, m_overlong);
        Wipe(m_line);
        m_overlong = false;
        break;
    case Action::Discard:
        Wipe(m_line);
        m_overlong = false;
        break;
    case Action::Erase:
        // Once a line is overlong, backspace cannot bring it back under the limit; the mark stays
        // until carriage return or Ctrl-C.
        if (!m_line.empty() && !m_overlong) {
            // The character is overwritten first so that pop_back does not leave it in the
            // string's buffer.
            m_line.back() = '\0';
            m_line.pop_back();
        }
        break;
    case Action::Ignore:
        break;
    }
}
