// instance_lock.h -- refuses a second copy of the game on the same data folder.
#pragma once
#include <string>

// Takes an advisory lock on `lockPath` (creating the file). False when another
// running copy holds it, or the file cannot be created; `error` says which.
bool TakeInstanceLock(const std::string& lockPath, std::string& error);
void DropInstanceLock();
