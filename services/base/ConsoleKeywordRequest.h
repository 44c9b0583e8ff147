#pragma once
// One keyword of one object, reached through text requests, as the console and the web door read
// and set it. Runs on the user-interface thread. The look-up runs at construction; the get and the
// set reuse its item, so they carry the row index it returned and name the keyword as the
// framework's own requests do: only the row the look-up found is ever read or set. Handlers may
// fill the whole 4096-byte text buffer; what is kept of a value is cut to VALUE_LIMIT. A set the
// object took is told to the watchers of values (ConsoleSetNotice).

#include "HOSTINFO.h"

#include <array>
#include <cstddef>
#include <string>

class ConsoleKeywordRequest {
public:
    // Longest value a get keeps and a set sends, as the console's fields hold it.
    static constexpr size_t VALUE_LIMIT = 127;

    ConsoleKeywordRequest(HOSTINFO* object, const std::string& keyword);

    // Whether the look-up named a row for the keyword: any row but 0, which stands for none. Row 0
    // answers only to its own name, the single blank of the tables searched by halving.
    bool Found() const { return m_item.dwIndex != 0 || m_keyword == " "; }
    HOSTINFO* Object() const { return m_object; }
    const std::string& Keyword() const { return m_keyword; }

    bool Get(std::string& value);
    bool Set(const std::string& value);

private:
    void Fill(const std::string& text);
    bool Send(uint32_t operation);

    HOSTINFO* m_object;
    std::string m_keyword;
    REQUESTITEM m_item;
    std::array<char, REQUEST_TEXT_SIZE> m_buffer{};
};
