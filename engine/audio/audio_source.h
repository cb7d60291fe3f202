#pragma once
// Audio sources. A source plays one clip at a time: play, play after a delay, stop, pause and
// unpause, with loop, mute and volume. Sources run on real time (the engine's time scale does
// not slow sound): each frame, in the input phase, every source advances by the real frame
// time, so a clip started in a frame keeps its source busy for the clip's length from the
// next frame on. isPlaying() is true from play() (or playDelayed()) until the clip has run
// out (never, while looping), and false while paused or stopped; a source without a clip
// never plays. Disabling a source stops it.
//
// Sound output goes through AudioOutput when a device was opened; without one the sources
// keep the same state in silence.

#include <cstddef>

#include "engine/audio/audio_clip.h"
#include "engine/core/object.h"

namespace engine {

class AudioSource : public Behaviour {
  public:
    AudioSource();
    // A copy for a copied object: clip, loop, mute, play on awake and volume; it is stopped.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    const AudioClipRef& clip() const { return clip_; }
    // Changing the clip stops what plays.
    void setClip(AudioClipRef clip);
    // By resource path ("Sounds/button"); an unknown path gives no clip.
    void setClipPath(std::string_view path) { setClip(AudioClip::load(path)); }

    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;
    float volume() const { return volume_; }
    void setVolume(float v);

    void play();
    void playDelayed(float seconds);
    void stop();
    void pause();
    void unPause();

    bool isPlaying() const { return state_ == State::Waiting || state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    // Seconds into the clip.
    float time() const { return time_; }

    // Advances by `seconds` of real time (the frame step calls it).
    void advance(float seconds);

    void awake() override;
    void onDisable() override;

    // Every live source (the output mixes them).
    static const std::vector<AudioSource*>& all();
    // Engine internals: advances every source by the frame's real time.
    static void stepAll();

  private:
    enum class State { Stopped, Waiting, Playing, Paused };
    AudioClipRef clip_;
    float volume_ = 1.0f;
    State state_ = State::Stopped;
    State pausedFrom_ = State::Stopped;
    float delay_ = 0.0f;
    float time_ = 0.0f;
    std::uint64_t playId_ = 0;  // changes with every start, so the output restarts its voice
    friend class AudioOutput;
};

// The sound device. Closed until open() is called (the window build does); tests and
// headless runs never open it. open() answers false, with one log line, when no device can
// be opened, and everything goes on in silence.
class AudioOutput {
  public:
    static bool open();
    // An output without a device, mixed only when render() asks (tests listen through it).
    static void openOffline(int rate);
    // Mixes the next `frames` stereo frames of an offline output into `out` (2 * frames floats).
    static void render(float* out, std::size_t frames);
    static void close();
    static bool isOpen();
    // Hands the sources' state to the mixer (the frame step calls it).
    static void sync();
};

}  // namespace engine
