// staff_roll.cpp -- placeholder until the staff roll exists: a cleared game
// ends when its fade to white has run.
#include "screens/staff_roll.h"

void RunStaffRoll() {}
