#pragma once
#include "Plain.h"
#include <QString>
