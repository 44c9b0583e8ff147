#pragma once
// The start's check of the settings that guard the network doors. Unlike the older keys, whose bad
// values are traced and ignored, a door setting that does not read ends the start: a door must not
// open wider than its owner asked because of a typing error. A door key misspelt or given twice
// (DoorKeys.h) ends it too, before any value is read.

#include <string>

// Empty when every door setting of the settings profile reads; else the message that ends the
// start, naming the key and the entry that does not read.
std::string CheckDoorSettings();
