/*
 * Construction sends a find whose reply leaves the row in the shared item; get and set refill the
 * buffer and resend that same item with their own operation.
 */
#include "ConsoleKeywordRequest.h"

#include "ConsoleSetNotice.h"
#include "basalt.h"

#include <algorithm>
#include <cstring>

ConsoleKeywordRequest::ConsoleKeywordRequest(HOSTINFO* object, const std::string& keyword)
    : m_object(object), m_keyword(keyword)
{
    Fill(keyword);
    m_item.dwOperation = REQ_FIND;
    m_item.dwType = TYPE_TEXT;
    m_item.pValue = m_buffer.data();
    a_SendObjectRequest(m_object, &m_item);
}

bool ConsoleKeywordRequest::Get(std::string& value)
{
    Fill({});
    if (!Send(REQ_GET))
        return false;
    // strnlen stops at VALUE_LIMIT even when a handler filled the buffer without a terminator.
    value.assign(m_buffer.data(), strnlen(m_buffer.data(), VALUE_LIMIT));
    return true;
}

bool ConsoleKeywordRequest::Set(const std::string& value)
{
    Fill(value);
    if (!Send(REQ_SET))
        return false;
    ConsoleSetNotice::Tell(m_object);
    return true;
}

void ConsoleKeywordRequest::Fill(const std::string& text)
{
    m_buffer.fill('\0');
    // At most the buffer's size minus one byte is copied, so the zeroed last byte always ends the
    // text.
    memcpy(m_buffer.data(), text.data(), std::min(text.size(), m_buffer.size() - 1));
}

bool ConsoleKeywordRequest::Send(uint32_t operation)
{
    m_item.dwOperation = operation;
    m_item.pValue = m_buffer.data();
    m_item.pKeyword = m_keyword.c_str();
    return a_SendObjectRequest(m_object, &m_item) != 0;
}
