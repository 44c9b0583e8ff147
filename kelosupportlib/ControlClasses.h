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

// The same for a control that registers window classes of its own beside it.
template <class T>
constexpr CSupportModule::ControlClass ControlClassOf(const char* name,
                                                      std::span<const CSupportModule::BesideClass> beside)
{
    return {name, &CUserControlWindow::Create<T>, &T::KEYWORDS, beside};
}

std::span<const CSupportModule::ControlClass> ControlClasses();
