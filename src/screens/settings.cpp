// settings.cpp -- placeholder until the configuration screen exists: the default joypad bits stay.
#include "screens/settings.h"

void LoadSettings() {}
