#include "Doc.h"
