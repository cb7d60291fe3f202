/*
 * Opens shared libraries with dlopen when asked and fills one process-wide table of function
 * pointers from them. need() returns the table straight away once the library's done flag is set;
 * otherwise it goes through load(), and ends the process if that fails. load() tries each library
 * at most once under a mutex and keeps the outcome, so a failure is reported again but not
 * retried. The define must precede the header, or the function names here would expand into calls
 * to need().
 */
#define RB_SDL_LOADER
#include "engine/platform/sdl_library.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace engine::sdl {

namespace {

// Must cover each Library enumerator, because slot() uses the enum value as an index into the
// Loader arrays.
constexpr int kLibraries = 4;

struct Loader {
    std::mutex mutex;
    std::atomic<bool> done[kLibraries] = {};
    bool tried[kLibraries] = {};
    std::string failure[kLibraries];
    Functions functions;
};

Loader& loader() {
    static Loader l;
    return l;
}

const char* soname(Library library) {
    switch (library) {
        case Library::Sdl:
            return "libSDL2-2.0.so.0";
        case Library::Ttf:
            return "libSDL2_ttf-2.0.so.0";
        case Library::Image:
            return "libSDL2_image-2.0.so.0";
        case Library::Fontconfig:
            return "libfontconfig.so.1";
    }
    return "";
}

int slot(Library library) {
    return static_cast<int>(library);
}

// Opens the library and fills its part of the table; the reason when it cannot.
std::string open(Library library, Functions& f) {
    void* handle = dlopen(soname(library), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
        const char* e = dlerror();
        return std::string("cannot load ") + soname(library) + ": " + (e ? e : "unknown error");
    }
    // Collects each unresolved name instead of stopping at the first, so the reason reads like "X
    // lacks a, b".
    std::string missing;
#define RB_SDL_RESOLVE(lib, name)                                                 \
    if (library == Library::lib) {                                                \
        f.name = reinterpret_cast<decltype(f.name)>(dlsym(handle, #name));        \
        if (!f.name) missing += std::string(missing.empty() ? "" : ", ") + #name; \
    }
    RB_SDL_FUNCTIONS(RB_SDL_RESOLVE)
#undef RB_SDL_RESOLVE
    if (!missing.empty()) return std::string(soname(library)) + " lacks " + missing;
    return {};
}

}  // namespace

bool load(Library library, std::string* why) {
    Loader& l = loader();
    const int i = slot(library);
    if (l.done[i].load(std::memory_order_acquire)) return true;
    // SDL is loaded before the lock is taken: the mutex is not recursive, so the nested load()
    // would deadlock inside it.
    if ((library == Library::Ttf || library == Library::Image) && !load(Library::Sdl, why))
        return false;
    std::lock_guard<std::mutex> lock(l.mutex);
    if (!l.tried[i]) {
        l.tried[i] = true;
        l.failure[i] = open(library, l.functions);
        // The release store comes after the table is filled; a thread whose acquire load sees true
        // therefore also sees the pointers.
        if (l.failure[i].empty()) l.done[i].store(true, std::memory_order_release);
    }
    if (!l.failure[i].empty() && why) *why = l.failure[i];
    return l.failure[i].empty();
}

bool loaded(Library library) {
    return loader().done[slot(library)].load(std::memory_order_acquire);
}

const Functions& need(Library library) {
    Loader& l = loader();
    if (l.done[slot(library)].load(std::memory_order_acquire)) return l.functions;
    std::string why;
    if (!load(library, &why)) {
        std::fprintf(stderr, "robot-battle: %s\n", why.c_str());
        std::abort();
    }
    return l.functions;
}

}  // namespace engine::sdl
