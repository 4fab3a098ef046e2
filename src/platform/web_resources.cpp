// web_resources.cpp -- asks the page (web/resource_packs.js) about resources still on their way.
#include "platform/web_resources.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page's answers; nothing is awaited where the page keeps no list (the node build).
EM_JS(int, PageStillFetching, (const char* path), {
    return Module.resourceStillComing ? Module.resourceStillComing(UTF8ToString(path)) : 0;
});
EM_ASYNC_JS(void, PageArrival, (const char* path), { await Module.resourceArrival(UTF8ToString(path)); });
#endif

bool ResourceStillComing(const char* path) {
#ifdef __EMSCRIPTEN__
    return path && PageStillFetching(path) != 0;
#else
    (void)path;
    return false;
#endif
}

void AwaitResource(const char* path) {
#ifdef __EMSCRIPTEN__
    if (ResourceStillComing(path)) PageArrival(path);
#else
    (void)path;
#endif
}
