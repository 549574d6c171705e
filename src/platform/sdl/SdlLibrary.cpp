#include "platform/sdl/SdlLibrary.h"

#include <dlfcn.h>

#include <atomic>

// Last: Xlib's macros. Here only to check the declaration in SdlLibrary.h.
#include <SDL_syswm.h>

namespace platform {

namespace {

std::atomic<const SdlLibrary*> g_loaded{nullptr};

std::string LastError() {
    const char* text = ::dlerror();
    return text != nullptr ? text : "unknown error";
}

void* OpenLibrary(const std::string& soname, std::string& error) {
    void* handle = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) error = "cannot load " + soname + ": " + LastError();
    return handle;
}

template <typename Function>
bool Resolve(void* handle, const std::string& soname, const char* name, Function& function, std::string& error) {
    ::dlerror();
    void* address = ::dlsym(handle, name);
    if (address == nullptr) {
        error = "cannot load " + soname + ": " + LastError();
        return false;
    }
    function = reinterpret_cast<Function>(address);
    return true;
}

struct ProcessLibrary {
    const SdlLibrary* library = nullptr;
    std::string error;
};

const ProcessLibrary& Process() {
    // Initialised once even when threads race to draw first.
    static const ProcessLibrary process = [] {
        ProcessLibrary opened;
        // Never freed, as the libraries are never unloaded: a surface or font
        // may be let go as late as the end of the process.
        opened.library = SdlLibrary::Open(SdlLibraryNames{}, opened.error).release();
        g_loaded.store(opened.library, std::memory_order_release);
        return opened;
    }();
    return process;
}

}  // namespace

const SdlLibrary* SdlLibrary::Get(std::string& error) {
    const ProcessLibrary& process = Process();
    if (process.library == nullptr) error = process.error;
    return process.library;
}

const SdlLibrary* SdlLibrary::IfLoaded() { return g_loaded.load(std::memory_order_acquire); }

std::unique_ptr<SdlLibrary> SdlLibrary::Open(const SdlLibraryNames& names, std::string& error) {
    auto library = std::make_unique<SdlLibrary>();
    void* handle = nullptr;
    const std::string* soname = nullptr;
    // Opens the next library: the functions that follow it in the chain below
    // are looked up in it, and the chain stops at the first thing missing.
    const auto next = [&](const std::string& name) {
        soname = &name;
        handle = OpenLibrary(name, error);
        return handle != nullptr;
    };
#define KARVO_SDL_RESOLVE(name) &&Resolve(handle, *soname, #name, library->name, error)
    const bool complete = next(names.sdl) KARVO_SDL_FUNCTIONS(KARVO_SDL_RESOLVE) &&
                          next(names.ttf) KARVO_SDL_TTF_FUNCTIONS(KARVO_SDL_RESOLVE) &&
                          next(names.png) KARVO_PNG_FUNCTIONS(KARVO_SDL_RESOLVE);
#undef KARVO_SDL_RESOLVE
    if (!complete) return nullptr;
    return library;
}

}  // namespace platform
