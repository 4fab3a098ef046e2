// web_storage.cpp -- asks the browser page to store the save folders after a save.
#include "platform/web_storage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

void PersistSavedFiles() {
#ifdef __EMSCRIPTEN__
    // The page (web/storage.js) copies the folders to IndexedDB, one copy at a time.
    EM_ASM({
        if (Module.persistSavedFiles) Module.persistSavedFiles();
    });
#endif
}
