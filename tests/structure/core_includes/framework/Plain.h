#pragma once
// Widget-free.
#include <string>
