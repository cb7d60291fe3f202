/*
 * Keeps the playback clock of each audio source and mixes the audible ones into float stereo, for
 * an SDL device or on request through render(). play(), pause() and stop() change only the
 * source's own state; stepAll() advances the clocks by unscaled time and then calls
 * AudioOutput::sync(), which adds, drops and updates voices to match. mix() works from the voices
 * alone and never reads an AudioSource, under the mutex it shares with sync(). The source's clock,
 * not the mixer, decides when its state becomes stopped, so playback state also works without a
 * device.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/sdl_library.h"
#include "engine/systems/systems.h"

namespace engine {

namespace {

// The pointers are not owned: constructors add a source and the destructor removes it. No lock
// guards these lists, and the audio callback does not use them.
struct SourceRegistry {
    std::vector<AudioSource*> live;
    std::vector<AudioSource*> snapshot;
};

SourceRegistry& registry() {
    static SourceRegistry r;
    return r;
}

}  // namespace

void AudioSource::stepAll() {
    SourceRegistry& r = registry();
    r.snapshot = r.live;
    const float dt = Time::unscaledDeltaTime();
    for (AudioSource* s : r.snapshot) {
        if (s->isAlive()) s->advance(dt);
    }
    r.snapshot.clear();
    AudioOutput::sync();
}

namespace {

void ensureSystem() {
    installSystems();
}

// ---- mixer state shared with the device callback

struct Voice {
    AudioClipRef clip;  // keeps the samples alive
    const std::vector<float>* samples = nullptr;
    std::size_t frame = 0;
    float volume = 1.0f;
    bool loop = false;
    // The source's play count when the voice was made. Restarting a playing source raises its
    // count, say from 3 to 4, so sync() sees a mismatch and replaces the voice with one at the new
    // position.
    std::uint64_t playId = 0;
};

struct Mixer {
    std::mutex mutex;
    SDL_AudioDeviceID device = 0;
    bool offline = false;  // mixed on request, without a device
    int rate = 44100;
    std::unordered_map<const AudioSource*, Voice> voices;
};

Mixer& mixer() {
    static Mixer m;
    return m;
}

void mix(float* out, std::size_t count) {
    Mixer& m = mixer();
    std::fill(out, out + count, 0.0f);
    // Held for the whole pass, so sync() and the destructor cannot remove a voice or refill its
    // samples while they are being read.
    std::lock_guard<std::mutex> lock(m.mutex);
    for (auto it = m.voices.begin(); it != m.voices.end();) {
        Voice& v = it->second;
        const std::vector<float>& s = *v.samples;
        const std::size_t frames = s.size() / 2;
        bool done = frames == 0;
        for (std::size_t i = 0; i + 1 < count && !done; i += 2) {
            if (v.frame >= frames) {
                if (v.loop) {
                    v.frame = 0;
                } else {
                    done = true;
                    break;
                }
            }
            out[i] += s[2 * v.frame] * v.volume;
            out[i + 1] += s[2 * v.frame + 1] * v.volume;
            ++v.frame;
        }
        it = done ? m.voices.erase(it) : std::next(it);
    }
    // Overlapping voices can add up past full scale: 0.8 + 0.7 gives 1.5, which is cut to 1.0.
    for (std::size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void mixCallback(void*, Uint8* stream, int len) {
    mix(reinterpret_cast<float*>(stream), static_cast<std::size_t>(len) / sizeof(float));
}

}  // namespace

// ---- AudioSource

AudioSource::AudioSource() {
    ensureSystem();
    registry().live.push_back(this);
}

// Copies the settings but not the state, clock or play count, so the copy does not take over
// playback in progress.
AudioSource::AudioSource(const AudioSource& other)
    : Behaviour(other),
      loop(other.loop),
      mute(other.mute),
      playOnAwake(other.playOnAwake),
      clip_(other.clip_),
      volume_(other.volume_) {
    ensureSystem();
    registry().live.push_back(this);
}

AudioSource::~AudioSource() {
    auto& v = registry().live;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    Mixer& m = mixer();
    std::lock_guard<std::mutex> lock(m.mutex);
    // Voices are keyed by address, so the entry must go now; a new source at the same address
    // could otherwise be matched with it.
    m.voices.erase(this);
}

const std::vector<AudioSource*>& AudioSource::all() {
    return registry().live;
}

void AudioSource::setClip(AudioClipRef clip) {
    if (clip == clip_) return;
    stop();
    clip_ = std::move(clip);
}

void AudioSource::setVolume(float v) {
    volume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

void AudioSource::play() {
    if (!clip_) return;
    state_ = State::Playing;
    time_ = 0.0f;
    delay_ = 0.0f;
    ++playId_;
}

void AudioSource::playDelayed(float seconds) {
    if (!clip_) return;
    if (!std::isfinite(seconds) || seconds <= 0.0f) {
        play();
        return;
    }
    state_ = State::Waiting;
    time_ = 0.0f;
    delay_ = seconds;
    ++playId_;
}

void AudioSource::stop() {
    state_ = State::Stopped;
    time_ = 0.0f;
    delay_ = 0.0f;
}

void AudioSource::pause() {
    if (!isPlaying()) return;
    // The clock and delay stay as they are and unPause() returns to the saved state. sync() drops
    // the voice in the meantime and later makes a new one from time_.
    pausedFrom_ = state_;
    state_ = State::Paused;
}

void AudioSource::unPause() {
    if (state_ != State::Paused) return;
    state_ = pausedFrom_;
}

void AudioSource::advance(float seconds) {
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) return;
    if (state_ == State::Waiting) {
        delay_ -= seconds;
        if (delay_ > 0.0f) return;
        state_ = State::Playing;
        // Time left over after the delay counts as playback: with 0.1 s to wait and a step of 0.25
        // s, delay_ becomes -0.15 and the clip starts 0.15 s in.
        seconds = -delay_;
        delay_ = 0.0f;
        time_ = 0.0f;
    }
    if (state_ != State::Playing || !clip_) return;
    const float length = clip_->length();
    time_ += seconds;
    if (time_ >= length) {
        if (loop && length > 0.0f) {
            // Keeps the overshoot so the loop stays in time: 0.3 s in a 0.25 s clip becomes 0.05
            // s. A looping clip of length 0 skips this, as there is nothing to divide by, and
            // stays playing.
            time_ = std::fmod(time_, length);
        } else if (!loop) {
            stop();
        }
    }
}

void AudioSource::awake() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    stop();
}

// ---- AudioOutput

bool AudioOutput::open() {
    Mixer& m = mixer();
    if (m.device) return true;
    if (std::string why; !sdl::load(sdl::Library::Sdl, &why)) {
        log("audio: no sound device (" + why + "); playing silently");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log(std::string("audio: no sound device (") + SDL_GetError() + "); playing silently");
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = mixCallback;
    SDL_AudioSpec have{};
    // With no allowed changes SDL converts to the hardware format itself, so mixCallback() can
    // rely on float stereo. The device opens paused, which lets the rate be stored before the
    // first callback.
    m.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!m.device) {
        log(std::string("audio: no sound device (") + SDL_GetError() + "); playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m.rate = have.freq;
    SDL_PauseAudioDevice(m.device, 0);
    return true;
}

void AudioOutput::openOffline(int rate) {
    Mixer& m = mixer();
    if (m.device) return;
    m.offline = true;
    m.rate = rate > 0 ? rate : 44100;
}

void AudioOutput::render(float* out, std::size_t frames) {
    mix(out, frames * 2);
}

void AudioOutput::close() {
    Mixer& m = mixer();
    if (m.offline) {
        m.offline = false;
        std::lock_guard<std::mutex> lock(m.mutex);
        m.voices.clear();
        return;
    }
    if (!m.device) return;
    // Closing waits for a running callback to finish, and that callback may be waiting for the
    // mixer mutex, so the lock is taken only afterwards.
    SDL_CloseAudioDevice(m.device);
    m.device = 0;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        m.voices.clear();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioOutput::isOpen() {
    return mixer().device != 0 || mixer().offline;
}

void AudioOutput::sync() {
    Mixer& m = mixer();
    if (!m.device && !m.offline) return;
    std::lock_guard<std::mutex> lock(m.mutex);
    for (auto it = m.voices.begin(); it != m.voices.end();) {
        const AudioSource* s = it->first;
        const auto& live = registry().live;
        // The search comes first so that a pointer is read only while it is registered. Muting
        // drops the voice but the source's clock runs on, so unmuting picks up at the current
        // time.
        const bool keep = std::find(live.begin(), live.end(), s) != live.end() && s->isAlive() &&
                          s->state_ == AudioSource::State::Playing && !s->mute &&
                          s->playId_ == it->second.playId;
        it = keep ? std::next(it) : m.voices.erase(it);
    }
    for (AudioSource* s : registry().live) {
        if (!s->isAlive() || s->state_ != AudioSource::State::Playing || s->mute || !s->clip_)
            continue;
        auto it = m.voices.find(s);
        if (it == m.voices.end()) {
            const std::vector<float>& samples = s->clip_->samples(m.rate);
            if (samples.empty()) continue;
            Voice v;
            v.clip = s->clip_;
            v.samples = &samples;
            // Joins at the source's clock, not at the start: 0.5 s at 44100 Hz is frame 22050. If
            // that lies past the last sample, mix() wraps a looping voice and drops any other.
            v.frame = static_cast<std::size_t>(s->time_ * static_cast<float>(m.rate));
            v.playId = s->playId_;
            it = m.voices.emplace(s, std::move(v)).first;
        }
        it->second.volume = s->volume_;
        it->second.loop = s->loop;
    }
}

}  // namespace engine
