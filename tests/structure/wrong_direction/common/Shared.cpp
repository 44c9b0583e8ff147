#include "Doc.h"
#include "High.h"
