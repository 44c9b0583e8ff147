#pragma once
// The library's window classes in registration order, one row per control class: its window
// class name, the factory of its windows and its keyword table.

#include "CSupportModule.h"
#include "CUserControlWindow.h"

#include <span>

// The row of the window class `name` whose objects are of class T.
template <class T>
constexpr CSupportModule::ControlClass ControlClassOf(const char* name)
{
    return {name, &CUserControlWindow::Create<T>, &T::KEYWORDS};
}

std::span<const CSupportModule::ControlClass> ControlClasses();
