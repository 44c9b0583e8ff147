#pragma once
#include "Plain.h"
#include <QPushButton>
