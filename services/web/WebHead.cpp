/*
 * Finds the blank line that ends a request head within WebBounds::HEAD_BYTES, then reads the
 * request line, the fields and the body's length from the text up to that line. ReadWebHead is the
 * entry: HeadEnd bounds the text, ReadLines splits it into lines for ReadRequestLine and
 * ReadField, and ReadLength turns the gathered fields into the verdict and bodyBytes. A head that
 * fails part way keeps whatever was read before the failure.
 */
#include "WebHead.h"

#include "WebBounds.h"

#include <algorithm>
#include <cctype>

namespace {

using Verdict = WebHead::Verdict;

constexpr std::string_view kBlanks = " \t";
// Leading zeros are not counted against this (see ReadLength), so std::stoull always gets a value
// it can hold.
constexpr size_t kMostLengthDigits = 18;  // below 2^63

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

std::string_view Trimmed(std::string_view text)
{
    // A text of blanks only gives an empty view.
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool Contains(const std::string& text, std::string_view word)
{
    // `word` must be given in lower case; only `text` is lowered.
    return Lower(text).find(word) != std::string::npos;
}

// Where the head that starts at `start` ends, past its blank line; npos while it has none. A line
// may end in LF alone, as Qt takes it.
size_t HeadEnd(std::string_view buffered, size_t start)
{
    // For "A\r\n\r\n" the first LF is at 2, followed by CR at 3 and LF at 4, so the head ends at
    // 5. A CR whose LF has not arrived yet gives npos until it does.
    for (size_t at = buffered.find('\n', start); at != std::string_view::npos; at = buffered.find('\n', at + 1)) {
        if (at + 1 < buffered.size() && buffered[at + 1] == '\n')
            return at + 2;
        if (at + 2 < buffered.size() && buffered[at + 1] == '\r' && buffered[at + 2] == '\n')
            return at + 3;
    }
    return std::string_view::npos;
}

bool ReadRequestLine(std::string_view line, WebHead& head)
{
    // Exactly two spaces are allowed. In "GET  / HTTP/1.1" the second space directly follows the
    // first, so the target is empty and the line is refused.
    const size_t first = line.find(' ');
    const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos)
        return false;
    head.method = std::string(line.substr(0, first));
    head.target = std::string(line.substr(first + 1, second - first - 1));
    head.version = std::string(line.substr(second + 1));
    // Only an HTTP/1.x version passes.
    return !head.method.empty() && !head.target.empty() && head.version.rfind("HTTP/1.", 0) == 0;
}

bool ReadField(std::string_view line, WebHead& head)
{
    const size_t colon = line.find(':');
    // A folded line (starting with a blank) or a name with blanks in it is not read.
    if (colon == 0 || colon == std::string_view::npos || line.substr(0, colon).find_first_of(kBlanks) != std::string_view::npos)
        return false;
    const std::string name = Lower(line.substr(0, colon));
    const std::string value(Trimmed(line.substr(colon + 1)));
    // The first value of a name is kept, and later repeats are appended to it.
    auto [field, isNew] = head.fields.emplace(name, value);
    if (isNew)
        return true;
    // Two lengths would let Qt and this guard end the body in different places.
    if (name == "content-length")
        return false;
    field->second += ", " + value;
    return true;
}

Verdict ReadLength(WebHead& head)
{
    // Any Transfer-Encoding, even one sent together with a Content-Length, gives NoLength.
    if (head.fields.count("transfer-encoding"))
        return Verdict::NoLength;
    const std::string& length = head.Field("content-length");
    if (length.empty())
        return Verdict::Complete;
    if (length.find_first_not_of("0123456789") != std::string::npos)
        return Verdict::Malformed;
    // For "007", find_first_not_of('0') is 2, so there is 1 digit. For "000" it is npos, clamped
    // to the size, so there are 0 digits.
    const size_t digits = length.size() - std::min(length.find_first_not_of('0'), length.size());
    if (digits > kMostLengthDigits)
        return Verdict::BodyTooLarge;
    head.bodyBytes = std::stoull(length);
    return head.bodyBytes > WebBounds::BODY_BYTES ? Verdict::BodyTooLarge : Verdict::Complete;
}

Verdict ReadLines(std::string_view text, WebHead& head)
{
    bool first = true;
    // `text` ends with the blank line, so the loop leaves at that empty line. A CR before each LF
    // is dropped first.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            break;
        if (!(first ? ReadRequestLine(line, head) : ReadField(line, head)))
            return Verdict::Malformed;
        first = false;
    }
    // A head that holds only its blank line has no request line and is malformed.
    return first ? Verdict::Malformed : ReadLength(head);
}

}  // namespace

const std::string& WebHead::Field(const std::string& lowerCaseName) const
{
    static const std::string none;
    const auto field = fields.find(lowerCaseName);
    return field == fields.end() ? none : field->second;
}

bool WebHead::IsWebSocketUpgrade() const
{
    // "connection" only has to contain "upgrade" (as in "keep-alive, Upgrade"), but Upgrade must
    // be exactly "websocket" in any case.
    return Contains(Field("connection"), "upgrade") && Lower(Field("upgrade")) == "websocket";
}

bool WebHead::ExpectsContinue() const
{
    return Lower(Field("expect")) == "100-continue";
}

WebHead ReadWebHead(std::string_view buffered)
{
    WebHead head;
    // A buffer of whitespace only gives start at its size, so HeadEnd finds nothing.
    const size_t start = std::min(buffered.find_first_not_of(" \t\r\n\v"), buffered.size());
    const size_t end = HeadEnd(buffered, start);
    if (end == std::string_view::npos || end > WebBounds::HEAD_BYTES) {
        // TooLarge once the buffer has reached the bound without a blank line, or the blank line
        // ends past the bound. Otherwise the caller waits for more bytes.
        head.verdict = buffered.size() >= WebBounds::HEAD_BYTES || end != std::string_view::npos
                           ? Verdict::TooLarge
                           : Verdict::Incomplete;
        return head;
    }
    // This counts from the buffer's start, skipped blank lines included, so the caller can cut the
    // head off the buffer by this count.
    head.headBytes = end;
    head.verdict = ReadLines(buffered.substr(start, end - start), head);
    return head;
}
