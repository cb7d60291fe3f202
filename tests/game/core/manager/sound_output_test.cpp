// What the player hears: every clip the game plays has a sound file of the clip's length, and
// the music and effect settings decide what reaches the output.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "manager_fixture.h"

namespace {

// Checks sound at two points: the files behind the clip names, and the samples that reach the
// output. Clip names are collected from the game's source text and from the clip list, then each
// clip is loaded and measured. The output tests launch a manager with stored settings, play
// through it and render short stretches offline, so they need no audio device. Decoding and output
// share this one sample rate, in frames per second.
constexpr int kRate = 44100;

// A file that cannot be opened gives an empty string, not an error: the source scan then finds no
// names in it, while the JSON parser throws.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every clip name the game's code plays: "Sounds/<name>" literals and the buttons' and
// motions' `soundfile` names.
std::set<std::string> clipsInTheCode() {
    std::set<std::string> names;
    // Group 1 is the bare name: "Sounds/impact" in quotes yields impact. Names put together at run
    // time are not matched.
    const std::regex path("\"Sounds/([A-Za-z0-9_]+)\"");
    const std::regex soundfile("soundfile = \"([A-Za-z0-9_]+)\"");
    const std::filesystem::path root = std::filesystem::path(RB_SOURCE_DIR) / "game";
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        const auto ext = e.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        if (e.path().string().find("/testing/") != std::string::npos) continue;
        // Must be a named variable, because the regex iterators point into it while they run.
        const std::string text = readFile(e.path());
        for (const std::regex* re : {&path, &soundfile})
            for (auto it = std::sregex_iterator(text.begin(), text.end(), *re);
                 it != std::sregex_iterator(); ++it)
                names.insert((*it)[1].str());
    }
    names.erase("clips");  // the clip list itself
    return names;
}

std::vector<std::string> clipsInTheList() {
    const auto list = nlohmann::json::parse(
        readFile(std::filesystem::path(RB_SOURCE_DIR) / "resources/Sounds/clips.json"));
    std::vector<std::string> names;
    for (const auto& c : list["clips"]) names.push_back(c["name"].get<std::string>());
    return names;
}

TEST(SoundFiles, EveryClipTheGamePlaysSoundsForItsLength) {
    // Forces a real load of each clip instead of an answer kept from an earlier test.
    engine::AudioClip::clearCache();
    std::set<std::string> names = clipsInTheCode();
    // Guards against a wrong source path or a pattern that no longer matches, which would leave
    // the loop almost nothing to check.
    ASSERT_GT(names.size(), 40u);
    for (const std::string& n : clipsInTheList()) names.insert(n);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto clip = engine::AudioClip::load("Sounds/" + name);
        ASSERT_TRUE(clip);
        EXPECT_FALSE(engine::AudioClip::soundFile(name).empty());
        const std::vector<float>& samples = clip->samples(kRate);
        ASSERT_FALSE(samples.empty());
        // Samples are interleaved stereo, so 88200 values are 44100 frames, or one second.
        const float seconds = static_cast<float>(samples.size() / 2) / kRate;
        // The source is busy exactly as long as the sound is heard.
        EXPECT_NEAR(seconds, clip->length(), 0.01f);
        float peak = 0.0f;
        for (float s : samples) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.2f);
        EXPECT_LE(peak, 1.0f);
    }
}

TEST(SoundFiles, AFileInTheResourceFolderReplacesTheGeneratedOne) {
    const std::string generated = engine::AudioClip::soundFile("button");
    ASSERT_FALSE(generated.empty());
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(generated.rfind(engine::AudioClip::generatedFolder(), 0), 0u);

    const auto dir = std::filesystem::temp_directory_path() / "rb_sound_override";
    std::filesystem::create_directories(dir / "Sounds");
    // The folder name is fixed, so a copy left by an aborted run has to be overwritten.
    std::filesystem::copy_file(generated, dir / "Sounds/button.wav",
                               std::filesystem::copy_options::overwrite_existing);
    const std::string before = engine::Resources::root();
    engine::Resources::setRoot(dir.string());
    EXPECT_EQ(engine::AudioClip::soundFile("button"), (dir / "Sounds/button.wav").string());
    // The replacement works per file: "impact" has none in the folder and still resolves to the
    // generated sound.
    EXPECT_EQ(engine::AudioClip::soundFile("impact"),
              engine::AudioClip::generatedFolder() + "/impact.wav");
    engine::Resources::setRoot(before);
    std::filesystem::remove_all(dir);
}

struct Heard {
    int music;
    int effect;
    bool musicHeard;
    bool effectsHeard;
};

class SoundOutput : public ManagerTest, public ::testing::WithParamInterface<Heard> {
  protected:
    // Opened in the constructor, so the output exists before SetUp and the test body run. The
    // destructor closes it before the base fixture is destroyed.
    SoundOutput() { engine::AudioOutput::openOffline(kRate); }
    ~SoundOutput() override { engine::AudioOutput::close(); }

    // The loudest sample of the next tenth of a second of output.
    static float listen() {
        // A tenth of a second is 4410 frames, or 8820 values in stereo. render() takes the frame
        // count, hence the halving.
        std::vector<float> out(kRate / 10 * 2);
        engine::AudioOutput::render(out.data(), out.size() / 2);
        float peak = 0.0f;
        for (float s : out) peak = std::max(peak, std::fabs(s));
        return peak;
    }
};

TEST_P(SoundOutput, TheSettingsDecideWhatIsHeard) {
    engine::Prefs::setString("privateKey", "x");
    engine::Prefs::setInt("Launguage", 23);
    engine::Prefs::setInt("music", GetParam().music);
    engine::Prefs::setInt("effect", GetParam().effect);
    GameManager& gm = launch();

    gm.Bg_sound("Sounds/bgm_lobby");
    world().step();
    EXPECT_EQ(listen() > 0.01f, GetParam().musicHeard);

    // Stopping the music leaves only effects in the next stretch, so music cannot pass for an
    // effect.
    gm.BgAudio->stop();
    gm.Btn_sound();
    gm.Effect_sound("Sounds/impact");
    world().step();
    EXPECT_EQ(listen() > 0.01f, GetParam().effectsHeard);

    // The settings screen mutes the sources while they play: the output falls silent.
    gm.Bg_sound("Sounds/bgm_lobby");
    gm.Effect_sound("Sounds/siren");
    world().step();
    gm.BgAudio->mute = true;
    for (auto& s : gm.EffectAudios) s->mute = true;
    world().step();
    // Exactly zero, not just below the 0.01 threshold: a muted source adds nothing to the mix.
    EXPECT_EQ(listen(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Prefs, SoundOutput,
                         ::testing::Values(Heard{1, 1, true, true}, Heard{0, 1, false, true},
                                           Heard{1, 0, true, false}, Heard{0, 0, false, false}));

}  // namespace
