// instance_lock.h -- refuses a second copy of the game on the same save folder.
#pragma once
#include <string>

// Takes an advisory lock on `lockPath` (creating the file where it can; an
// existing file in a folder that cannot be written is locked as it is).
// False when another running copy holds it (`busy` set) or when the file
// cannot be opened; `error` says which.
bool TakeInstanceLock(const std::string& lockPath, bool& busy, std::string& error);
void DropInstanceLock();
