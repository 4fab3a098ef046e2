// explanatory_pages.h -- the two pages shown before every game started from the title menu.
#pragma once

// Shows the how-to page, then the purpose page, each left with Shot or
// Second; returns when the second has faded out, or at once when the frame
// pump says to leave.
void RunExplanatoryPages();
