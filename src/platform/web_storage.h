// web_storage.h -- keeping saved files in a browser.
//
// In the browser build the save and settings folders live in the page's
// storage (IndexedDB), copied into memory when the page starts; every
// finished save asks the page to copy them back. On the desktop files are
// already on disk and this does nothing.
#pragma once

// A save or settings file has just been written: keep it past the page's life.
void PersistSavedFiles();
