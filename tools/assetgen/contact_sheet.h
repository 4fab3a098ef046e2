// contact_sheet.h -- one PNG that shows every generated picture with its cells outlined and named.
#pragma once
#include <string>
#include <vector>

#include "manifest.h"
#include "text.h"
#include "workshop.h"

// Lays the pictures out in shelves on a dark board; keyed magenta shows as a
// dark checkerboard, each manifest cell as a yellow outline with its name.
bool WriteContactSheet(const std::string& path, const std::vector<const WrittenPicture*>& pictures,
                       const Manifest& manifest, FontLibrary& fonts);
