/*
 * Turns clip names into shared, cached AudioClip objects and decodes their WAV data for the mixer.
 * load() reduces the path to a bare name and looks in a process-wide cache, then takes the length
 * from the JSON list or, for an unlisted name, from the sound file. Converted samples are made
 * only when samples() is called with an output rate, and are kept for that rate. One mutex guards
 * the cache and the list; samples() works on the clip's own fields and takes no lock.
 */
#include "engine/audio/audio_clip.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/platform/sdl_library.h"

namespace engine {

namespace {

struct ClipCache {
    std::mutex mutex;
    bool listRead = false;
    std::map<std::string, float, std::less<>> lengths;  // from the clip list
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips;  // null: unknown
};

ClipCache& cache() {
    static ClipCache c;
    return c;
}

void readList(ClipCache& c) {
    if (c.listRead) return;
    // Set before the read, so a missing or malformed list is tried and logged once, not on every
    // load(), until clearCache() resets it.
    c.listRead = true;
    auto text = Resources::readText("Sounds/clips", ".json");
    if (!text) {
        log("audio: no clip list " + Resources::filePath("Sounds/clips", ".json"));
        return;
    }
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("clips") || !j["clips"].is_array()) {
        log("audio: clip list " + Resources::filePath("Sounds/clips", ".json") + " is malformed");
        return;
    }
    for (const auto& e : j["clips"]) {
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) continue;
        float length = 0.0f;
        if (e.contains("length") && e["length"].is_number()) length = e["length"].get<float>();
        // A missing, negative or non-finite length becomes 0, which still counts as listed: load()
        // then makes a clip of length 0 and does not measure the file.
        if (!std::isfinite(length) || length < 0) length = 0.0f;
        c.lengths[e["name"].get<std::string>()] = length;
    }
}

std::string clipName(std::string_view path) {
    constexpr std::string_view kFolder = "Sounds/";
    if (path.substr(0, kFolder.size()) == kFolder) path.remove_prefix(kFolder.size());
    return std::string(path);
}

// A name must not climb out of the sound folder.
bool safeName(std::string_view name) {
    return !name.empty() && name.find("..") == std::string_view::npos && name.front() != '/';
}

}  // namespace

class AudioClipAccess {
  public:
    static std::shared_ptr<AudioClip> create(std::string name, float length, std::string file) {
        auto clip = std::shared_ptr<AudioClip>(new AudioClip());
        clip->name_ = std::move(name);
        clip->length_ = length;
        clip->file_ = std::move(file);
        return clip;
    }
};

std::shared_ptr<const AudioClip> AudioClip::load(std::string_view path) {
    const std::string name = clipName(path);
    ClipCache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    // A null entry is a hit too: asking again for an unknown name returns null without a new
    // search or log line.
    if (auto it = c.clips.find(name); it != c.clips.end()) return it->second;
    readList(c);

    std::string file;
    float length = -1.0f;
    if (auto it = c.lengths.find(name); it != c.lengths.end()) length = it->second;
    // A name that fails the check gets no file lookup, but if the list has it, it still gives a
    // clip, silent for its length.
    if (safeName(name)) {
        const std::string wav = AudioClip::soundFile(name);
        if (!wav.empty()) {
            file = wav;
            if (length < 0 && sdl::load(sdl::Library::Sdl)) {
                SDL_AudioSpec spec;
                Uint8* buf = nullptr;
                Uint32 len = 0;
                if (SDL_LoadWAV(wav.c_str(), &spec, &buf, &len)) {
                    const int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
                    if (frameBytes > 0 && spec.freq > 0) {
                        // Whole frames divided by the rate: 88200 bytes of 16-bit stereo at 4
                        // bytes a frame are 22050 frames, which at 44100 Hz last 0.5 s.
                        length = static_cast<float>(len / static_cast<Uint32>(frameBytes)) /
                                 static_cast<float>(spec.freq);
                    }
                    SDL_FreeWAV(buf);
                }
            }
        }
    }
    std::shared_ptr<const AudioClip> clip;
    if (length >= 0) {
        clip = AudioClipAccess::create(name, length, file);
    } else {
        log("audio: unknown clip \"" + std::string(path) + "\"");
    }
    c.clips.emplace(name, clip);
    return clip;
}

const std::string& AudioClip::generatedFolder() {
    static const std::string folder = [] {
#ifdef RB_GENERATED_SOUND_DIR
        return std::string(RB_GENERATED_SOUND_DIR);
#else
        return std::string();
#endif
    }();
    return folder;
}

std::string AudioClip::soundFile(std::string_view name) {
    std::error_code ec;
    const std::string own = Resources::filePath("Sounds/" + std::string(name), ".wav");
    if (std::filesystem::is_regular_file(own, ec)) return own;
    if (generatedFolder().empty()) return {};
    const std::string made = generatedFolder() + "/" + std::string(name) + ".wav";
    if (std::filesystem::is_regular_file(made, ec)) return made;
    return {};
}

// The clip stays out of the cache, so load() cannot return it, and with no file its samples() are
// empty.
std::shared_ptr<const AudioClip> AudioClip::make(std::string name, float lengthSeconds) {
    if (!std::isfinite(lengthSeconds) || lengthSeconds < 0) lengthSeconds = 0;
    return AudioClipAccess::create(std::move(name), lengthSeconds, {});
}

// Clips still held elsewhere live on through their shared pointers. A later load() of the same
// name makes a new object, which AudioSource::setClip() treats as a different clip.
void AudioClip::clearCache() {
    ClipCache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.listRead = false;
    c.lengths.clear();
    c.clips.clear();
}

const std::vector<float>& AudioClip::samples(int outputRate) const {
    if (file_.empty() || samplesRate_ == outputRate) return samples_;
    // Recorded before the load, so a failure is not retried at the same rate; callers get the
    // empty vector until they ask for another rate.
    samplesRate_ = outputRate;
    samples_.clear();
    if (std::string why; !sdl::load(sdl::Library::Sdl, &why)) {
        log("audio: cannot read " + file_ + ": " + why);
        return samples_;
    }
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(file_.c_str(), &spec, &buf, &len)) {
        log("audio: cannot read " + file_ + ": " + SDL_GetError());
        return samples_;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 2,
                          outputRate) >= 0) {
        // SDL converts in place, so the buffer needs room for the largest stage, len times
        // len_mult. For example, one 16-bit mono sample at 22050 Hz grows from 2 bytes to 16 as
        // float stereo at 44100 Hz.
        std::vector<Uint8> work(static_cast<std::size_t>(len) *
                                static_cast<std::size_t>(cvt.len_mult));
        std::memcpy(work.data(), buf, len);
        cvt.buf = work.data();
        cvt.len = static_cast<int>(len);
        if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
            const int bytes = cvt.needed ? cvt.len_cvt : static_cast<int>(len);
            samples_.resize(static_cast<std::size_t>(bytes) / sizeof(float));
            std::memcpy(samples_.data(), work.data(), samples_.size() * sizeof(float));
        }
    }
    SDL_FreeWAV(buf);
    return samples_;
}

}  // namespace engine
