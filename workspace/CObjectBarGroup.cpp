/*
 * Appends the item, moved in, and returns the stored element.
 */
#include "CObjectBarGroup.h"

CObjectBarItem& CObjectBarGroup::AddItem(CObjectBarItem item)
{
    return items.emplace_back(std::move(item));
}
