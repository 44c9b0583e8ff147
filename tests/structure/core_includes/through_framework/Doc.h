#pragma once
#include "Plain.h"
