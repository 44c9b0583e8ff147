#pragma once
// A window class of the framework: a widget underneath.
#include "WindowBase.h"
