#include "ShortText.h"

#include <cstring>
#include <memory>
#include <ostream>

ShortText::ShortText(ShortText&& other) noexcept
{
    std::memcpy(m_bytes, other.m_bytes, sizeof(m_bytes));
    other.m_bytes[0] = '\0';
    other.SetInlineSize(0);
}

ShortText& ShortText::operator=(const ShortText& other)
{
    assign(other.View());
    return *this;
}

ShortText& ShortText::operator=(ShortText&& other) noexcept
{
    if (this == &other)
        return *this;
    Release();
    std::memcpy(m_bytes, other.m_bytes, sizeof(m_bytes));
    other.m_bytes[0] = '\0';
    other.SetInlineSize(0);
    return *this;
}

ShortText::~ShortText() { Release(); }

void ShortText::assign(std::string_view text)
{
    // A new block is made before anything changes, so a failed allocation leaves the text as it
    // was. The old block is given back last: `text` may lie in it, or in the bytes about to be
    // written.
    std::unique_ptr<char[]> block;
    if (text.size() > INLINE_LIMIT) {
        block = std::make_unique_for_overwrite<char[]>(text.size() + 1);
        text.copy(block.get(), text.size());
        block[text.size()] = '\0';
    }
    const std::unique_ptr<char[]> old(IsHeap() ? Block() : nullptr);
    if (!block) {
        char copy[INLINE_LIMIT];
        text.copy(copy, text.size());
        std::memcpy(m_bytes, copy, text.size());
        m_bytes[text.size()] = '\0';
        SetInlineSize(text.size());
        return;
    }
    char* const address = block.release();
    const auto size = uint32_t(text.size());
    std::memcpy(m_bytes, &address, sizeof(address));
    std::memcpy(m_bytes + SIZE_AT, &size, sizeof(size));
    m_bytes[MARK] = char(HEAP);
}

void ShortText::Release() noexcept
{
    const std::unique_ptr<char[]> block(IsHeap() ? Block() : nullptr);
    m_bytes[0] = '\0';
    SetInlineSize(0);
}

std::ostream& operator<<(std::ostream& out, const ShortText& text) { return out << text.View(); }
