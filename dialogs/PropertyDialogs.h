#pragma once
// The drawn page objects show these dialogs as their property dialogs once the program has
// registered them.

void RegisterPropertyDialogs();
