#pragma once
// The text of a record that a list holds thousands of, such as the name and text of a condition:
// up to INLINE_LIMIT bytes are kept in the object itself, longer texts in one block of their own.
// It holds as many bytes in place as std::string does in half its size, so a list read at once
// fills half the memory with them; on a virtual machine every fresh page of it costs tens of
// microseconds. Like std::string it may hold NUL bytes and always ends with one.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

class ShortText {
public:
    static constexpr size_t INLINE_LIMIT = 15;

    ShortText() noexcept : m_bytes{} { SetInlineSize(0); }
    // Implicit, as a std::string is made from these.
    ShortText(std::string_view text) : ShortText() { assign(text); }
    ShortText(const char* text) : ShortText(std::string_view(text)) {}
    ShortText(const std::string& text) : ShortText(std::string_view(text)) {}
    ShortText(const ShortText& other) : ShortText(other.View()) {}
    ShortText(ShortText&& other) noexcept;
    ShortText& operator=(const ShortText& other);
    ShortText& operator=(ShortText&& other) noexcept;
    ~ShortText();

    // Replaces the text; `text` may be a part of this one.
    void assign(std::string_view text);
    const char* c_str() const { return data(); }
    const char* data() const { return IsHeap() ? Block() : m_bytes; }
    size_t size() const
    {
        if (!IsHeap())
            return INLINE_LIMIT - size_t(uint8_t(m_bytes[MARK]));
        uint32_t size = 0;
        std::memcpy(&size, m_bytes + SIZE_AT, sizeof(size));
        return size;
    }
    bool empty() const { return size() == 0; }
    std::string_view View() const { return {data(), size()}; }
    operator std::string_view() const { return View(); }

    friend bool operator==(const ShortText& a, std::string_view b) { return a.View() == b; }

private:
    // The last byte tells the kind: INLINE_LIMIT - size for a text kept in place (0 for a full
    // one, where it is also the closing NUL byte), HEAP for a block, whose address and size
    // begin the bytes.
    static constexpr size_t MARK = INLINE_LIMIT;
    static constexpr uint8_t HEAP = 0x80;
    static constexpr size_t SIZE_AT = sizeof(char*);

    bool IsHeap() const { return uint8_t(m_bytes[MARK]) == HEAP; }
    char* Block() const
    {
        char* address = nullptr;
        std::memcpy(&address, m_bytes, sizeof(address));
        return address;
    }
    void SetInlineSize(size_t size) noexcept { m_bytes[MARK] = char(INLINE_LIMIT - size); }
    void Release() noexcept;

    alignas(char*) char m_bytes[INLINE_LIMIT + 1];
};

static_assert(sizeof(ShortText) == 16);

std::ostream& operator<<(std::ostream& out, const ShortText& text);
