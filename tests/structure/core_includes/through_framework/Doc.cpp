#include "Doc.h"
#include "Window.h"
