/*
 * Checks how audio sources keep time and report being busy when no sound device is open. A fixture
 * makes sources in a test world, the tests give them clips of known length, and the world is
 * stepped so that isPlaying() and time() can be compared with the seconds that have passed. The
 * cases cover finding clips by name, delayed starts, pausing, looping, sharing a fixed set of
 * sources, and the effect of mute, time scale and disabling.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/testing/world.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;

class AudioTest : public ::testing::Test {
  protected:
    AudioSource& source(const char* name = "source") {
        return world.create(name).addComponent<AudioSource>();
    }
    engine::testing::World world;
};

TEST_F(AudioTest, ClipsComeFromTheList) {
    // Empties the cache first, so clips loaded by earlier tests cannot affect the result.
    AudioClip::clearCache();
    auto button = AudioClip::load("Sounds/button");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->name(), "button");
    EXPECT_GT(button->length(), 0.0f);
    EXPECT_EQ(AudioClip::load("button"), button);  // one clip per name
    engine::LogCapture capture;
    EXPECT_FALSE(AudioClip::load("Sounds/no_such_clip"));
    EXPECT_FALSE(AudioClip::load("Sounds/no_such_clip"));
    EXPECT_FALSE(AudioClip::load("Sounds/../../etc/passwd"));
    // Two loads of the same missing clip leave one log line, so a sound asked for again and again
    // does not flood the log.
    EXPECT_EQ(capture.count("no_such_clip"), 1);
}

TEST_F(AudioTest, BusyWhileTheClipLasts) {
    auto& s = source();
    s.setClip(AudioClip::make("beep", 0.25f));
    s.play();
    EXPECT_TRUE(s.isPlaying());  // at once, in the frame it started
    world.stepSeconds(0.2f);
    EXPECT_TRUE(s.isPlaying());
    // 0.2 + 0.1 = 0.3 s is past the clip's 0.25 s.
    world.stepSeconds(0.1f);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, SeventeenthSoundOnSixteenBusySourcesIsDropped) {
    std::vector<AudioSource*> effects;
    for (int i = 0; i < 16; ++i) effects.push_back(&source("EffectAudio"));
    auto clip = AudioClip::make("impact", 0.8f);
    // Plays the clip on the first source that is not busy and returns that source, or null when
    // all are busy. It depends on isPlaying() turning true within play() itself, since the calls
    // below run without a frame between them.
    auto playOnFirstIdle = [&](float delay) -> AudioSource* {
        for (AudioSource* s : effects) {
            if (!s->isPlaying()) {
                s->setClip(clip);
                if (delay > 0) {
                    s->playDelayed(delay);
                } else {
                    s->play();
                }
                return s;
            }
        }
        return nullptr;
    };
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(playOnFirstIdle(0), effects[static_cast<std::size_t>(i)]);
    EXPECT_EQ(playOnFirstIdle(0.5f), effects[15]);  // waiting to start counts as busy
    EXPECT_EQ(playOnFirstIdle(0), nullptr);         // the seventeenth
    // At 0.9 s the 0.8 s clips are over, but the delayed one began at 0.5 s and lasts until 1.3 s.
    world.stepSeconds(0.9f);
    EXPECT_EQ(playOnFirstIdle(0), effects[0]);  // the first ones ended; the delayed one plays on
    EXPECT_TRUE(effects[15]->isPlaying());
}

TEST_F(AudioTest, DelayedPlayStartsLater) {
    auto& s = source();
    s.setClip(AudioClip::make("siren", 0.5f));
    // The sound should run from 0.4 s to 0.9 s; the checks fall at 0.3, 0.5 and 1.0 s. While
    // waiting, the source is busy but its time stays 0.
    s.playDelayed(0.4f);
    world.stepSeconds(0.3f);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_FLOAT_EQ(s.time(), 0.0f);
    world.stepSeconds(0.2f);
    EXPECT_GT(s.time(), 0.0f);
    world.stepSeconds(0.5f);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, PauseAndUnpauseContinueWhereStopped) {
    auto& music = source("music");
    music.loop = true;
    music.setClip(AudioClip::make("bgm", 10.0f));
    auto& effect = source("effect");
    effect.setClip(AudioClip::make("hit", 0.2f));
    music.play();
    effect.play();
    world.stepSeconds(1.0f);
    EXPECT_FALSE(effect.isPlaying());
    const float at = music.time();
    music.pause();
    effect.pause();  // already ended: nothing to pause
    EXPECT_FALSE(music.isPlaying());
    world.stepSeconds(2.0f);
    EXPECT_FLOAT_EQ(music.time(), at);
    music.unPause();
    effect.unPause();
    EXPECT_TRUE(music.isPlaying());
    EXPECT_FALSE(effect.isPlaying());  // an ended effect is not replayed
    // 20 s is twice the clip's length, so without looping the music would have ended.
    world.stepSeconds(20.0f);
    EXPECT_TRUE(music.isPlaying());  // looping
}

TEST_F(AudioTest, StateTable) {
    struct Row {
        const char* name;
        bool hasClip;
        bool mute;
        float timeScale;
        bool disable;
        bool playingAfter;  // 0.1 s after play() on a 1 s clip
    };
    const Row rows[] = {
        {"plays", true, false, 1.0f, false, true},
        {"no clip never plays", false, false, 1.0f, false, false},
        {"muted still busy", true, true, 1.0f, false, true},
        {"frozen game time does not stop sound", true, false, 0.0f, false, true},
        {"disabling stops", true, false, 1.0f, true, false},
    };
    for (const auto& r : rows) {
        // Starts each row without the objects of the row before.
        engine::Engine::instance().reset();
        auto& s = source();
        if (r.hasClip) s.setClip(AudioClip::make("clip", 1.0f));
        s.mute = r.mute;
        engine::Time::setTimeScale(r.timeScale);
        s.play();
        if (r.disable) s.setEnabled(false);
        world.stepSeconds(0.1f);
        EXPECT_EQ(s.isPlaying(), r.playingAfter) << r.name;
        // After 0.1 s the position must have moved, even muted or at time scale 0, so sound
        // follows unscaled time.
        if (r.hasClip && !r.disable) {
            EXPECT_GT(s.time(), 0.05f) << r.name;
        }
    }
}

// sync() and close() are called with nothing open and must simply return.
TEST_F(AudioTest, NoDeviceIsNoFailure) {
    // Never opened in tests: the output stays closed and sources work in silence.
    EXPECT_FALSE(engine::AudioOutput::isOpen());
    engine::AudioOutput::sync();
    engine::AudioOutput::close();
}

}  // namespace
