#pragma once
// SDL2, SDL2_ttf, SDL2_image and fontconfig, loaded when first needed instead of before main: a
// headless run, the tests and a launch up to the title load none of them, nor the window,
// sound, font and picture libraries they bring along. Only the files that talk to them include
// this header, after every other header: it routes each of their SDL, SDL_ttf, SDL_image and
// fontconfig calls through a table filled from the loaded library.
//
// A caller that can do without (a window that cannot open, a silent device, no fonts) asks
// `load` first and reports the reason; a call into a library that cannot be loaded at all ends
// the process with that reason, as a missing library did at start-up before.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <string>

namespace engine::sdl {

enum class Library { Sdl, Ttf, Image, Fontconfig };

// The functions the engine calls, with the library each comes from.
#define RB_SDL_FUNCTIONS(X)                    \
    X(Sdl, SDL_BuildAudioCVT)                  \
    X(Sdl, SDL_CloseAudioDevice)               \
    X(Sdl, SDL_ConvertAudio)                   \
    X(Sdl, SDL_ConvertSurfaceFormat)           \
    X(Sdl, SDL_CreateRGBSurfaceWithFormatFrom) \
    X(Sdl, SDL_CreateRenderer)                 \
    X(Sdl, SDL_CreateTexture)                  \
    X(Sdl, SDL_CreateWindow)                   \
    X(Sdl, SDL_DestroyRenderer)                \
    X(Sdl, SDL_DestroyTexture)                 \
    X(Sdl, SDL_DestroyWindow)                  \
    X(Sdl, SDL_FreeSurface)                    \
    X(Sdl, SDL_FreeWAV)                        \
    X(Sdl, SDL_GetError)                       \
    X(Sdl, SDL_GetRendererOutputSize)          \
    X(Sdl, SDL_GetWindowSize)                  \
    X(Sdl, SDL_InitSubSystem)                  \
    X(Sdl, SDL_LoadWAV_RW)                     \
    X(Sdl, SDL_LockSurface)                    \
    X(Sdl, SDL_OpenAudioDevice)                \
    X(Sdl, SDL_PauseAudioDevice)               \
    X(Sdl, SDL_PollEvent)                      \
    X(Sdl, SDL_QuitSubSystem)                  \
    X(Sdl, SDL_RWFromFile)                     \
    X(Sdl, SDL_RenderClear)                    \
    X(Sdl, SDL_RenderCopy)                     \
    X(Sdl, SDL_RenderPresent)                  \
    X(Sdl, SDL_SetRenderDrawColor)             \
    X(Sdl, SDL_StartTextInput)                 \
    X(Sdl, SDL_StopTextInput)                  \
    X(Sdl, SDL_UnlockSurface)                  \
    X(Sdl, SDL_UpdateTexture)                  \
    X(Ttf, TTF_CloseFont)                      \
    X(Ttf, TTF_FontAscent)                     \
    X(Ttf, TTF_FontLineSkip)                   \
    X(Ttf, TTF_GlyphIsProvided32)              \
    X(Ttf, TTF_Init)                           \
    X(Ttf, TTF_OpenFontIndex)                  \
    X(Ttf, TTF_Quit)                           \
    X(Ttf, TTF_RenderUTF8_Blended)             \
    X(Ttf, TTF_SetFontHinting)                 \
    X(Ttf, TTF_SetFontStyle)                   \
    X(Ttf, TTF_SizeUTF8)                       \
    X(Image, IMG_Load)                         \
    X(Image, IMG_SavePNG)                      \
    X(Fontconfig, FcConfigSubstitute)          \
    X(Fontconfig, FcDefaultSubstitute)         \
    X(Fontconfig, FcFontMatch)                 \
    X(Fontconfig, FcInit)                      \
    X(Fontconfig, FcPatternAddInteger)         \
    X(Fontconfig, FcPatternAddString)          \
    X(Fontconfig, FcPatternCreate)             \
    X(Fontconfig, FcPatternDestroy)            \
    X(Fontconfig, FcPatternGetInteger)         \
    X(Fontconfig, FcPatternGetString)

struct Functions {
#define RB_SDL_POINTER(library, name) decltype(&::name) name = nullptr;
    RB_SDL_FUNCTIONS(RB_SDL_POINTER)
#undef RB_SDL_POINTER
};

// Loads `library` (SDL itself first for SDL_ttf and SDL_image) and its functions, once; false,
// with the reason in `why`, when that cannot be done. Safe from any thread.
bool load(Library library, std::string* why = nullptr);
// Whether `library` is loaded already (nothing is loaded by asking).
bool loaded(Library library);

// The table, with `library` loaded; ends the process when it cannot be.
const Functions& need(Library library);

}  // namespace engine::sdl

// Every call below goes through the table, loading its library on first use (not in the
// loader itself, which fills the table).
#ifndef RB_SDL_LOADER
#define SDL_BuildAudioCVT ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_BuildAudioCVT
#define SDL_CloseAudioDevice ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_CloseAudioDevice
#define SDL_ConvertAudio ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_ConvertAudio
#define SDL_ConvertSurfaceFormat \
    ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_ConvertSurfaceFormat
#define SDL_CreateRGBSurfaceWithFormatFrom \
    ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_CreateRGBSurfaceWithFormatFrom
#define SDL_CreateRenderer ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_CreateRenderer
#define SDL_CreateTexture ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_CreateTexture
#define SDL_CreateWindow ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_CreateWindow
#define SDL_DestroyRenderer ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_DestroyRenderer
#define SDL_DestroyTexture ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_DestroyTexture
#define SDL_DestroyWindow ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_DestroyWindow
#define SDL_FreeSurface ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_FreeSurface
#define SDL_FreeWAV ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_FreeWAV
#define SDL_GetError ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_GetError
#define SDL_GetRendererOutputSize \
    ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_GetRendererOutputSize
#define SDL_GetWindowSize ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_GetWindowSize
#define SDL_InitSubSystem ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_InitSubSystem
#define SDL_LoadWAV_RW ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_LoadWAV_RW
#define SDL_LockSurface ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_LockSurface
#define SDL_OpenAudioDevice ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_OpenAudioDevice
#define SDL_PauseAudioDevice ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_PauseAudioDevice
#define SDL_PollEvent ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_PollEvent
#define SDL_QuitSubSystem ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_QuitSubSystem
#define SDL_RWFromFile ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_RWFromFile
#define SDL_RenderClear ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_RenderClear
#define SDL_RenderCopy ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_RenderCopy
#define SDL_RenderPresent ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_RenderPresent
#define SDL_SetRenderDrawColor \
    ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_SetRenderDrawColor
#define SDL_StartTextInput ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_StartTextInput
#define SDL_StopTextInput ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_StopTextInput
#define SDL_UnlockSurface ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_UnlockSurface
#define SDL_UpdateTexture ::engine::sdl::need(::engine::sdl::Library::Sdl).SDL_UpdateTexture
#define TTF_CloseFont ::engine::sdl::need(::engine::sdl::Library::Ttf).TTF_CloseFont
#define TTF_FontAscent ::engine::sdl::need(::engine::sdl::Library::Ttf).TTF_FontAscent
#define TTF_FontLineSkip ::engine::sdl::need(::engine::sdl::Library::Ttf).TTF_FontLineSkip
#define TTF_GlyphIsProvided32 ::engine::sdl::need(::engine::sdl::Library::Ttf).TTF_GlyphIsProvided32
#define TTF_Init ::engine::sdl::need(::engine::sdl::Library::Ttf).TTF_Init
#define TTF_OpenFontIndex ::engine::sdl::need(::engine::sdl::Library::Ttf).TTF_OpenFontIndex
#define TTF_Quit ::engine::sdl::need(::engine::sdl::Library::Ttf).TTF_Quit
#define TTF_RenderUTF8_Blended \
    ::engine::sdl::need(::engine::sdl::Library::Ttf).TTF_RenderUTF8_Blended
#define TTF_SetFontHinting ::engine::sdl::need(::engine::sdl::Library::Ttf).TTF_SetFontHinting
#define TTF_SetFontStyle ::engine::sdl::need(::engine::sdl::Library::Ttf).TTF_SetFontStyle
#define TTF_SizeUTF8 ::engine::sdl::need(::engine::sdl::Library::Ttf).TTF_SizeUTF8
#define IMG_Load ::engine::sdl::need(::engine::sdl::Library::Image).IMG_Load
#define IMG_SavePNG ::engine::sdl::need(::engine::sdl::Library::Image).IMG_SavePNG
#define FcConfigSubstitute \
    ::engine::sdl::need(::engine::sdl::Library::Fontconfig).FcConfigSubstitute
#define FcDefaultSubstitute \
    ::engine::sdl::need(::engine::sdl::Library::Fontconfig).FcDefaultSubstitute
#define FcFontMatch ::engine::sdl::need(::engine::sdl::Library::Fontconfig).FcFontMatch
#define FcInit ::engine::sdl::need(::engine::sdl::Library::Fontconfig).FcInit
#define FcPatternAddInteger \
    ::engine::sdl::need(::engine::sdl::Library::Fontconfig).FcPatternAddInteger
#define FcPatternAddString \
    ::engine::sdl::need(::engine::sdl::Library::Fontconfig).FcPatternAddString
#define FcPatternCreate ::engine::sdl::need(::engine::sdl::Library::Fontconfig).FcPatternCreate
#define FcPatternDestroy ::engine::sdl::need(::engine::sdl::Library::Fontconfig).FcPatternDestroy
#define FcPatternGetInteger \
    ::engine::sdl::need(::engine::sdl::Library::Fontconfig).FcPatternGetInteger
#define FcPatternGetString \
    ::engine::sdl::need(::engine::sdl::Library::Fontconfig).FcPatternGetString
#endif  // RB_SDL_LOADER
