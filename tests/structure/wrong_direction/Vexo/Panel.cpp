#include "High.h"
#include "Doc.h"
