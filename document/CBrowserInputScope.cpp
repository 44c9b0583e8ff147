/*
 * Each scope saves this thread's current scope and takes its place; its destructor restores the
 * saved one, so scopes must end in reverse order.
 */
#include "CBrowserInputScope.h"

#include <utility>

namespace {

thread_local CBrowserInputScope* g_current = nullptr;

}  // namespace

CBrowserInputScope::CBrowserInputScope(std::function<bool(int)> select, std::function<int()> active)
    : m_select(std::move(select)), m_active(std::move(active)), m_outer(g_current)
{
    g_current = this;
}

CBrowserInputScope::~CBrowserInputScope()
{
    g_current = m_outer;
}

CBrowserInputScope* CBrowserInputScope::Current()
{
    return g_current;
}
