/*
 * Turns a clip name into sound by looking it up in a table of small functions, which layer notes
 * into the caller's buffer. Those functions call shared building blocks (tone, noise, thump, bell
 * and the like), which end in play or, for voices, in speak. The music clips instead describe a
 * Song, and music() works out the notes from its chords, tempo and seed. After the recipe has run,
 * render() calls finish on the buffer with one pair of values for music and another for everything
 * else, so a recipe need not do that itself.
 */
#include "app/sounds/recipes.h"

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace sounds {

namespace {

using W = Wave;

// ---- building blocks

void tone(Buffer& b, float at, float len, float f, float fEnd, Wave w, float gain,
          float decay = 0.0f, float cutoff = 0.0f, float cutoffEnd = 0.0f) {
    // Designated initialisers must follow the order in which Note declares its fields, so
    // reordering Note breaks these calls. Fields not named here keep Note's defaults.
    play(b, Note{.start = at,
                 .length = len,
                 .freq = f,
                 .freqEnd = fEnd,
                 .wave = w,
                 .gain = gain,
                 .decay = decay,
                 .cutoff = cutoff,
                 .cutoffEnd = cutoffEnd});
}

// The release scales with the length, so short and long bursts end in proportion. The optional
// arguments are positional: a caller that wants its own seed must also spell out cutoffEnd and
// attack, as boom does.
void noise(Buffer& b, float at, float len, float gain, float decay, float cutoff,
           float cutoffEnd = 0.0f, float attack = 0.002f, std::uint32_t seed = 7) {
    play(b,
         Note{.start = at,
              .length = len,
              .wave = W::Noise,
              .gain = gain,
              .attack = attack,
              .decay = decay,
              .release = len * 0.3f,
              .cutoff = cutoff,
              .cutoffEnd = cutoffEnd},
         seed);
}

// A low thump: a falling sine and a short burst of dark noise.
void thump(Buffer& b, float at, float gain, float low = 45.0f, float decay = 0.12f) {
    // The pitch starts at 2.6 times `low` and lands on it. With the defaults that is 117 Hz
    // falling to 45 Hz over 0.6 s, five times the decay of 0.12 s.
    tone(b, at, decay * 5.0f, low * 2.6f, low, W::Sine, gain, decay);
    // The noise gets a shorter length and a third of a tone's decay or so (0.4 of it), so it
    // colours the start of the hit and leaves the rest to the sine.
    noise(b, at, decay * 2.0f, gain * 0.5f, decay * 0.4f, 2500.0f, 400.0f);
}

// An explosion: a deep thump and a long roar of noise closing down.
void boom(Buffer& b, float at, float len, float gain) {
    // A decay of a fifth of the length makes the thump's sine last exactly as long as the roar,
    // since thump plays five decays. For a 1.5 s boom the decay is 0.3 s and the sine runs 1.5 s.
    thump(b, at, gain, 38.0f, len * 0.2f);
    // Seed 11 differs from the default 7 that the thump's own burst uses, so the two noise layers
    // that start together are not given the same seed.
    noise(b, at, len, gain * 0.8f, len * 0.3f, 5000.0f, 180.0f, 0.003f, 11);
}

// A tick of high-passed noise with a quieter, falling sine under it for some body. It takes up
// 0.03 s from `at`, the length of the sine, which matters when clicks are packed closely.
void click(Buffer& b, float at, float gain) {
    play(b, Note{.start = at,
                 .length = 0.015f,
                 .wave = W::Noise,
                 .gain = gain,
                 .attack = 0.0005f,
                 .decay = 0.004f,
                 .release = 0.003f,
                 .highpass = 2500.0f});
    tone(b, at, 0.03f, 1900.0f, 1500.0f, W::Sine, gain * 0.4f, 0.008f);
}

// A struck bell: the fundamental and an inharmonic partial.
void bell(Buffer& b, float at, float f, float gain, float decay = 0.25f) {
    // The length follows the decay, so a caller shapes the whole ring with one number: the default
    // 0.25 s gives a 1 s note.
    tone(b, at, decay * 4.0f, f, 0.0f, W::Sine, gain, decay);
    // The upper partial has half the length and half the decay of the fundamental, so the strike
    // is bright and the tail is nearly pure.
    tone(b, at, decay * 2.0f, f * 2.76f, 0.0f, W::Sine, gain * 0.35f, decay * 0.5f);
}

// Attack and release are shares of the length (40 and 50 percent), so the swell keeps its shape at
// any duration. `from` and `to` are filter cutoffs, not pitches: a rising pair opens the sound and
// a falling pair closes it.
void whoosh(Buffer& b, float at, float len, float from, float to, float gain) {
    play(b, Note{.start = at,
                 .length = len,
                 .wave = W::Noise,
                 .gain = gain,
                 .attack = len * 0.4f,
                 .release = len * 0.5f,
                 .cutoff = from,
                 .cutoffEnd = to});
}

// A metallic clank: bright, quickly gone.
void clank(Buffer& b, float at, float gain) {
    // The square at 1250 Hz and the sine at 2150 Hz stand at a ratio of 1.72. As that is no whole
    // number, they do not fuse into one musical note.
    play(b, Note{.start = at,
                 .length = 0.25f,
                 .freq = 1250.0f,
                 .wave = W::Square,
                 .gain = gain * 0.5f,
                 .decay = 0.04f,
                 .highpass = 600.0f});
    tone(b, at, 0.3f, 2150.0f, 0.0f, W::Sine, gain * 0.4f, 0.06f);
    click(b, at, gain * 0.6f);
}

// A motor's whine: a buzzing saw gliding between two pitches.
void servo(Buffer& b, float at, float len, float from, float to, float gain) {
    // The release grows with the length but the attack stays at 0.03 s, so a long glide still
    // starts promptly.
    play(b, Note{.start = at,
                 .length = len,
                 .freq = from,
                 .freqEnd = to,
                 .wave = W::Saw,
                 .gain = gain,
                 .attack = 0.03f,
                 .release = len * 0.3f,
                 .vibrato = 0.3f,
                 .vibratoRate = 30.0f,
                 .cutoff = 1400.0f});
}

// A bright brass chord hit.
void brass(Buffer& b, float at, float len, std::initializer_list<float> notes, float gain) {
    // The notes are MIDI numbers and the gain applies to each of them, so a chord of four notes
    // carries more sound than one of three. The cutoff rises from 900 to 3500 during the note,
    // which makes the chord open up after it is struck.
    for (float n : notes)
        play(b, Note{.start = at,
                     .length = len,
                     .freq = midi(n),
                     .wave = W::Saw,
                     .gain = gain,
                     .attack = 0.03f,
                     .release = len * 0.4f,
                     .vibrato = 0.1f,
                     .cutoff = 900.0f,
                     .cutoffEnd = 3500.0f,
                     .detune = 0.08f});
}

// ---- voices: a woman's voice is higher and brighter than a man's.

struct Speaker {
    // Base pitch in Hz, which say() multiplies by its start and end factors.
    float pitch;
    // Handed unchanged to every syllable of this speaker.
    float brightness;
};
// The two base pitches are an octave apart, so a phrase written in factors keeps its melody for
// both speakers.
constexpr Speaker kGirl{300.0f, 1.2f};
constexpr Speaker kBoy{150.0f, 1.0f};

// `rise` and `fall` are factors on the speaker's pitch at the start and the end of the syllable,
// whichever way the voice moves. In select they are 1.0 and 1.35, so the girl goes up from 300 to
// 405 Hz and the boy from 150 to 202.5 Hz.
void say(Buffer& b, const Speaker& who, float at, float len, Vowel from, Vowel to, float rise,
         float fall, float gain, float consonant = 0.0f) {
    speak(b, Syllable{.start = at,
                      .length = len,
                      .from = from,
                      .to = to,
                      .pitch = who.pitch * rise,
                      .pitchEnd = who.pitch * fall,
                      .gain = gain,
                      .consonant = consonant,
                      .brightness = who.brightness});
}

void select(Buffer& b, const Speaker& who) {  // "hey!"
    say(b, who, 0.05f, 0.45f, Vowel::E, Vowel::I, 1.0f, 1.35f, 0.6f, 0.06f);
}
void attacked(Buffer& b, const Speaker& who) {  // "uh!"
    say(b, who, 0.0f, 0.3f, Vowel::A, Vowel::U, 1.3f, 0.9f, 0.7f);
}
void death(Buffer& b, const Speaker& who) {  // "aaah..."
    say(b, who, 0.0f, 1.1f, Vowel::A, Vowel::O, 1.4f, 0.6f, 0.6f);
}

// ---- music: chords a bar each, with bass, pad, arpeggio, drums and a tune.

struct Chord {
    int root;  // semitones above the key
    bool minor;
};

// Filled by position in the recipes, so a field added or moved here shifts the values of every
// song. The tempo must be above zero and the chord list must not be empty, because music() divides
// by the one and takes a remainder by the size of the other.
struct Song {
    float bpm;
    int key;  // MIDI note of the key
    std::vector<Chord> chords;
    int drums;    // 0 none, 1 light, 2 driving
    bool lead;    // a tune over the chords
    float swing;  // bass notes per beat: 1 or 2
    std::uint32_t seed;
};

// Writes the song bar by bar: pad, bass, arpeggio, then the tune and drums when the song asks for
// them. Every start time is counted from the bar's own start, so the layers stay aligned.
void music(Buffer& b, const Song& s) {
    // Set before the first note, so that it holds for the whole song.
    b.wrap = true;
    const float beat = 60.0f / s.bpm;
    const float bar = beat * 4.0f;
    // The clip's length decides the number of bars, rounded to the nearest and at least one. At 96
    // beats a minute a bar is 2.5 s, so 20 s gives 8 bars and 21 s (8.4) also gives 8. A length of
    // whole bars keeps the beat even where the loop starts again.
    const int bars = std::max(1, static_cast<int>(std::lround(b.seconds() / bar)));
    std::uint32_t rng = s.seed;
    // A small generator of its own, so a song comes out the same on every build, which the
    // standard library's rand does not promise. The unsigned product wraps by design. The upper 16
    // bits are used because the low bits of such a generator repeat after short cycles.
    auto rand = [&rng](int n) {
        rng = rng * 1664525u + 1013904223u;
        return static_cast<int>((rng >> 16) % static_cast<std::uint32_t>(n));
    };
    // The tune: a phrase of four bars, played twice, the second time ending home.
    std::vector<int> phrase;
    // The 16 picks (four bars of four beats) are indexes into a triad, not pitches, so the same
    // phrase fits whatever chord is playing. They are drawn before the bars are laid out, so the
    // clip's length does not change the tune.
    for (int i = 0; i < 16; ++i) phrase.push_back(rand(3));
    for (int i = 0; i < bars; ++i) {
        // The chords repeat from the first when the bars outnumber them.
        const Chord& c = s.chords[static_cast<std::size_t>(i) % s.chords.size()];
        const float at = i * bar;
        const int root = s.key + c.root;
        // Semitones above the chord's root: the third is 3 in a minor chord and 4 in a major one.
        // In bgm_title the key is 50, so the chord {8, false} has root 58 and its pad, an octave
        // up, plays 70, 74 and 77.
        const std::array<int, 3> triad = {0, c.minor ? 3 : 4, 7};
        for (int t : triad)
            play(b, Note{.start = at,
                         .length = bar,
                         .freq = midi(static_cast<float>(root + 12 + t)),
                         .wave = W::Saw,
                         .gain = 0.05f,
                         .attack = 0.25f,
                         .release = 0.3f,
                         .cutoff = 700.0f,
                         .cutoffEnd = 1100.0f,
                         .detune = 0.12f});
        // The cast drops any fraction. A value below 1 gives zero, and then the loop does not run,
        // so the division and remainder by perBeat inside it are not reached.
        const int perBeat = static_cast<int>(s.swing);
        for (int k = 0; k < 4 * perBeat; ++k) {
            const float step = beat / static_cast<float>(perBeat);
            // The last bass note in every two beats steps up a fifth. With two notes a beat those
            // are k = 3 and 7; with one a beat, k = 1 and 3.
            const int n = root - 12 + ((k % (2 * perBeat)) == 2 * perBeat - 1 ? 7 : 0);
            play(b, Note{.start = at + k * step,
                         .length = step * 0.95f,
                         .freq = midi(static_cast<float>(n)),
                         .wave = W::Saw,
                         .gain = 0.22f,
                         .decay = 0.25f,
                         .release = 0.02f,
                         .cutoff = 600.0f,
                         .cutoffEnd = 250.0f});
        }
        for (int k = 0; k < 8; ++k) {
            // The arpeggio walks the triad in eighth notes and lifts the last two by an octave. On
            // a major chord with root 60 it plays 84, 88, 91, 84, 88, 91, 96, 100.
            const int n = root + 24 + triad[static_cast<std::size_t>(k % 3)] + (k >= 6 ? 12 : 0);
            play(b, Note{.start = at + k * beat * 0.5f,
                         .length = beat * 0.5f,
                         .freq = midi(static_cast<float>(n)),
                         .wave = W::Triangle,
                         .gain = 0.07f,
                         .decay = 0.12f,
                         .release = 0.02f});
        }
        if (s.lead) {
            const int bar4 = i % 4;
            for (int k = 0; k < 4; ++k) {
                int pick = phrase[static_cast<std::size_t>(bar4 * 4 + k)];
                // The last beat of every eighth bar goes to the chord's root and lasts the full
                // beat, which closes the second pass of the phrase. A song shorter than eight bars
                // does not reach it.
                const bool home = (i % 8 == 7) && k == 3;
                if (home) pick = 0;
                // Rests come from the phrase itself: beats 2 and 4 fall silent when the pick five
                // places on is 2. The index wraps, so the last beat of the fourth bar (15) looks
                // at 20 % 16 = 4. The closing note is exempt and cannot be lost to a rest.
                const bool rest = !home &&
                                  phrase[static_cast<std::size_t>((bar4 * 4 + k + 5) % 16)] == 2 &&
                                  k % 2 == 1;
                if (rest) continue;
                const int n = root + 24 + triad[static_cast<std::size_t>(pick)];
                play(b, Note{.start = at + k * beat,
                             .length = beat * (home ? 1.0f : 0.9f),
                             .freq = midi(static_cast<float>(n)),
                             .wave = W::Square,
                             .gain = 0.06f,
                             .attack = 0.01f,
                             .release = 0.08f,
                             .vibrato = 0.15f,
                             .vibratoRate = 5.0f,
                             .cutoff = 1800.0f});
            }
        }
        if (s.drums > 0) {
            for (int k = 0; k < 4; ++k) {
                // Light drums put the kick on beats 1 and 3, driving drums on all four. The snare,
                // made of noise and a short falling tone, is on beats 2 and 4 in both.
                const float t = at + k * beat;
                if (k % 2 == 0 || s.drums > 1)
                    thump(b, t, s.drums > 1 ? 0.5f : 0.35f, 45.0f, 0.09f);
                if (k % 2 == 1) {
                    noise(b, t, 0.2f, s.drums > 1 ? 0.28f : 0.16f, 0.06f, 6000.0f, 2500.0f);
                    tone(b, t, 0.1f, 220.0f, 160.0f, W::Triangle, 0.12f, 0.04f);
                }
                // Light drums have one hat, half a beat late; driving drums have two, on the beat
                // and between beats. The seed i * 8 + k * 2 + h + 3 is different for every hat of
                // the song, since k * 2 + h stays within 0 to 7.
                for (int h = 0; h < (s.drums > 1 ? 2 : 1); ++h)
                    play(b,
                         Note{.start = t + h * beat * 0.5f + (s.drums > 1 ? 0.0f : beat * 0.5f),
                              .length = 0.05f,
                              .wave = W::Noise,
                              .gain = 0.07f,
                              .decay = 0.015f,
                              .highpass = 7000.0f},
                         static_cast<std::uint32_t>(i * 8 + k * 2 + h + 3));
            }
        }
    }
}

// ---- the clips

using Recipe = std::function<void(Buffer&)>;

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. std::less<> lets find() take a string_view without making a std::string. Keys must be
// unique: of two entries with one name, just one would be kept.
const std::map<std::string, Recipe, std::less<>>& recipes() {
    static const std::map<std::string, Recipe, std::less<>> table = {
        // interface
        {"button",
         [](Buffer& b) {
             tone(b, 0.0f, 0.12f, 1050.0f, 900.0f, W::Sine, 0.6f, 0.03f);
             click(b, 0.0f, 0.4f);
         }},
        {"upfail",
         [](Buffer& b) {
             // Two low notes, the second lower and longer, with 0.02 s of silence between them.
             tone(b, 0.0f, 0.18f, 330.0f, 320.0f, W::Square, 0.4f, 0.0f, 1800.0f);
             tone(b, 0.2f, 0.38f, 247.0f, 233.0f, W::Square, 0.4f, 0.25f, 1800.0f, 700.0f);
         }},
        {"popupclose",
         [](Buffer& b) {
             tone(b, 0.0f, 0.2f, 700.0f, 300.0f, W::Sine, 0.5f, 0.08f);
             whoosh(b, 0.0f, 0.3f, 3000.0f, 500.0f, 0.3f);
         }},
        {"keyboard", [](Buffer& b) { click(b, 0.0f, 0.7f); }},
        {"typing",
         [](Buffer& b) {
             const float gaps[] = {0.09f, 0.13f, 0.07f, 0.11f, 0.15f, 0.08f, 0.12f};
             float t = 0.0f;
             // Fills whatever length the clip has and stops 0.1 s before the end, so the last
             // click, 0.03 s long, still fits. A 1 s clip gets nine clicks, the last at 0.84 s;
             // one of 0.1 s or less gets none. Accents come every three clicks and gaps repeat
             // every seven, so the pattern returns after 21.
             for (int i = 0; t < b.seconds() - 0.1f; ++i) {
                 click(b, t, i % 3 == 0 ? 0.7f : 0.5f);
                 t += gaps[i % 7];
             }
         }},
        {"upsuccess",
         [](Buffer& b) {
             const float notes[] = {72, 76, 79, 84};
             // The bells climb a major chord at 0.1 s steps, and the brass then plays the same
             // chord one step after the last bell.
             for (int i = 0; i < 4; ++i) bell(b, i * 0.1f, midi(notes[i]), 0.4f, 0.25f);
             brass(b, 0.4f, 0.8f, {72, 76, 79}, 0.12f);
         }},
        {"itemget",
         [](Buffer& b) {
             // The second bell is a fifth above the first, and the faint triangle is an octave
             // above the first.
             bell(b, 0.0f, midi(88), 0.45f, 0.12f);
             bell(b, 0.08f, midi(95), 0.45f, 0.15f);
             tone(b, 0.0f, 0.5f, midi(100), 0.0f, W::Triangle, 0.1f, 0.1f);
         }},
        {"boxopen",
         [](Buffer& b) {
             servo(b, 0.0f, 0.3f, 120.0f, 180.0f, 0.25f);
             // The clank lands 0.02 s before the motor stops, so the lid seems to end the
             // movement.
             clank(b, 0.28f, 0.4f);
             for (int i = 0; i < 5; ++i)
                 bell(b, 0.35f + i * 0.07f, midi(84.0f + i * 3), 0.2f, 0.12f);
         }},
        {"item_equip",
         [](Buffer& b) {
             clank(b, 0.0f, 0.7f);
             clank(b, 0.12f, 0.4f);
         }},
        {"robotselect",
         [](Buffer& b) {
             servo(b, 0.0f, 0.4f, 220.0f, 440.0f, 0.3f);
             // The two beeps are three and four times the 440 Hz at which the motor's glide ends,
             // so they sound in tune with it.
             tone(b, 0.42f, 0.08f, 1320.0f, 0.0f, W::Square, 0.2f, 0.0f, 3000.0f);
             tone(b, 0.54f, 0.12f, 1760.0f, 0.0f, W::Square, 0.2f, 0.0f, 3000.0f);
         }},
        {"riderobot",
         [](Buffer& b) {
             servo(b, 0.0f, 0.55f, 200.0f, 520.0f, 0.3f);
             thump(b, 0.6f, 0.6f, 60.0f, 0.08f);
             clank(b, 0.6f, 0.4f);
         }},
        {"robotmix",
         [](Buffer& b) {
             servo(b, 0.0f, 1.2f, 150.0f, 600.0f, 0.25f);
             for (int i = 0; i < 5; ++i) clank(b, 0.1f + i * 0.22f, 0.35f);
             // Comes 0.1 s after the motor has stopped, so the result rings out on its own.
             bell(b, 1.3f, midi(84), 0.4f, 0.2f);
         }},
        {"robotdraw",
         [](Buffer& b) {
             play(b, Note{.start = 0.0f,
                          .length = 1.9f,
                          .freq = 100.0f,
                          .freqEnd = 1200.0f,
                          .wave = W::Saw,
                          .gain = 0.3f,
                          .attack = 0.2f,
                          .release = 0.1f,
                          .vibrato = 0.4f,
                          .vibratoRate = 12.0f,
                          .cutoff = 300.0f,
                          .cutoffEnd = 5000.0f});
             whoosh(b, 0.0f, 1.9f, 400.0f, 8000.0f, 0.2f);
             // The bells start 0.05 s before the rise ends, which leaves no hole between the
             // build-up and its payoff.
             for (int i = 0; i < 4; ++i)
                 bell(b, 1.85f + i * 0.06f, midi(91.0f + i * 4), 0.15f, 0.1f);
         }},
        {"draw_explosion", [](Buffer& b) { boom(b, 0.0f, 1.5f, 0.9f); }},
        {"phonevibration",
         [](Buffer& b) {
             // Buzzes of 0.32 s start every 0.48 s, leaving 0.16 s of silence between them. The
             // last ends at 1.28 s.
             for (int i = 0; i < 3; ++i)
                 play(b, Note{.start = i * 0.48f,
                              .length = 0.32f,
                              .freq = 160.0f,
                              .wave = W::Square,
                              .gain = 0.4f,
                              .attack = 0.01f,
                              .release = 0.03f,
                              .vibrato = 0.5f,
                              .vibratoRate = 40.0f,
                              .cutoff = 450.0f});
         }},
        {"morse",
         [](Buffer& b) {
             // "-.-. --.-" ("CQ") and a dot.
             const char* code = "-.-. --.- .";
             float t = 0.05f;
             for (const char* c = code; *c; ++c) {
                 if (*c == ' ') {
                     t += 0.12f;
                     continue;
                 }
                 // A dash is three dots long, as in Morse code. A space adds 0.12 s to the 0.05 s
                 // that follows each sign, so letters are 0.17 s apart. The final dot ends at 1.64
                 // s.
                 const float len = *c == '-' ? 0.15f : 0.05f;
                 tone(b, t, len, 750.0f, 0.0f, W::Sine, 0.4f);
                 t += len + 0.05f;
             }
         }},
        {"siren",
         [](Buffer& b) {
             // Each sweep takes a quarter of the clip. They alternate up and down between 520 and
             // 950 Hz, so each begins at the pitch where the one before ended, and the clip ends
             // on the pitch it began with.
             const float half = b.seconds() / 4.0f;
             for (int i = 0; i < 4; ++i)
                 play(b, Note{.start = i * half,
                              .length = half,
                              .freq = i % 2 ? 950.0f : 520.0f,
                              .freqEnd = i % 2 ? 520.0f : 950.0f,
                              .wave = W::Saw,
                              .gain = 0.35f,
                              .attack = 0.02f,
                              .release = 0.02f,
                              .cutoff = 2200.0f});
         }},
        {"basehelp",
         [](Buffer& b) {
             // A quiet hiss under the beeps. The zeros for decay and the two cutoffs are there to
             // reach the attack argument.
             noise(b, 0.0f, 1.4f, 0.05f, 0.0f, 0.0f, 0.0f, 0.05f);
             const float at[] = {0.1f, 0.25f, 0.4f, 0.8f, 0.95f};
             for (float t : at) tone(b, t, 0.1f, 880.0f, 0.0f, W::Square, 0.25f, 0.0f, 2500.0f);
         }},
        {"wind",
         [](Buffer& b) {
             // Takes its length from the buffer, so the two fades sit at the clip's real start and
             // end.
             play(b, Note{.length = b.seconds(),
                          .wave = W::Noise,
                          .gain = 0.5f,
                          .attack = 0.8f,
                          .release = 0.8f,
                          .cutoff = 400.0f,
                          .cutoffEnd = 900.0f});
         }},
        // battle
        {"impact", [](Buffer& b) { boom(b, 0.0f, 0.8f, 0.8f); }},
        {"fire_impact",
         [](Buffer& b) {
             boom(b, 0.0f, 0.7f, 0.7f);
             // A third noise layer, bright and 0.02 s late, with a seed other than the 7 and 11
             // used inside boom.
             noise(b, 0.02f, 0.5f, 0.3f, 0.15f, 7000.0f, 1500.0f, 0.002f, 23);
         }},
        {"hero_death",
         [](Buffer& b) {
             tone(b, 0.0f, 1.2f, 300.0f, 60.0f, W::Saw, 0.3f, 0.0f, 2000.0f, 300.0f);
             boom(b, 0.1f, 1.3f, 0.7f);
         }},
        {"punch",
         [](Buffer& b) {
             thump(b, 0.0f, 0.8f, 55.0f, 0.06f);
             noise(b, 0.0f, 0.08f, 0.4f, 0.02f, 3500.0f);
         }},
        {"enemy_attack",
         [](Buffer& b) {
             play(b, Note{.length = 0.3f,
                          .freq = 95.0f,
                          .freqEnd = 70.0f,
                          .wave = W::Saw,
                          .gain = 0.4f,
                          .attack = 0.02f,
                          .release = 0.1f,
                          .vibrato = 1.0f,
                          .vibratoRate = 25.0f,
                          .cutoff = 900.0f});
             thump(b, 0.2f, 0.5f, 60.0f, 0.05f);
         }},
        {"fire",
         [](Buffer& b) {
             noise(b, 0.0f, 0.9f, 0.6f, 0.35f, 1500.0f, 600.0f, 0.04f);
             for (int i = 0; i < 6; ++i) click(b, 0.05f + i * 0.11f, 0.15f);
         }},
        {"run",
         [](Buffer& b) {
             for (int i = 0; i < 4; ++i) {
                 // Four steps 0.22 s apart; the clank trails each thump by 0.02 s, so the foot
                 // lands before the metal rattles.
                 thump(b, i * 0.22f, 0.5f, 50.0f, 0.05f);
                 clank(b, i * 0.22f + 0.02f, 0.12f);
             }
         }},
        {"skill",
         [](Buffer& b) {
             whoosh(b, 0.0f, 0.6f, 300.0f, 6000.0f, 0.35f);
             tone(b, 0.0f, 0.6f, 400.0f, 1600.0f, W::Triangle, 0.25f);
             // The first bell starts just before the 0.6 s sweep ends and the second just after,
             // so the rise leads straight into them.
             bell(b, 0.55f, midi(88), 0.35f, 0.15f);
             bell(b, 0.62f, midi(93), 0.3f, 0.15f);
         }},
        {"heal",
         [](Buffer& b) {
             const float notes[] = {84, 88, 91, 96};
             for (int i = 0; i < 4; ++i) bell(b, i * 0.12f, midi(notes[i]), 0.25f, 0.2f);
             // A soft sine an octave below the first bell holds the rising notes together.
             play(b, Note{.length = 0.9f,
                          .freq = midi(72),
                          .wave = W::Sine,
                          .gain = 0.15f,
                          .attack = 0.2f,
                          .release = 0.4f,
                          .vibrato = 0.2f});
         }},
        {"shield",
         [](Buffer& b) {
             play(b, Note{.length = 1.0f,
                          .freq = 600.0f,
                          .freqEnd = 900.0f,
                          .wave = W::Sine,
                          .gain = 0.3f,
                          .attack = 0.15f,
                          .release = 0.5f,
                          .vibrato = 0.3f,
                          .vibratoRate = 9.0f,
                          .detune = 0.2f});
             tone(b, 0.0f, 0.8f, 1200.0f, 1800.0f, W::Triangle, 0.1f, 0.3f);
             whoosh(b, 0.0f, 0.5f, 800.0f, 4000.0f, 0.15f);
         }},
        {"plane",
         [](Buffer& b) {
             whoosh(b, 0.0f, 1.1f, 300.0f, 3000.0f, 0.45f);
             // Starts when the whoosh ends, with the cutoff of 3000 that the whoosh reached, and
             // closes it again. The two halves make one pass, so their times and cutoffs must
             // change together; the saw below spans both.
             noise(b, 1.1f, 1.1f, 0.45f, 0.0f, 3000.0f, 300.0f);
             tone(b, 0.0f, 2.2f, 130.0f, 85.0f, W::Saw, 0.15f, 0.0f, 600.0f);
         }},
        {"laser_shoot",
         [](Buffer& b) {
             tone(b, 0.0f, 0.25f, 1800.0f, 300.0f, W::Square, 0.35f, 0.08f, 4000.0f);
         }},
        {"laser_hit",
         [](Buffer& b) {
             tone(b, 0.0f, 0.15f, 1500.0f, 200.0f, W::Square, 0.3f, 0.05f, 3500.0f);
             noise(b, 0.0f, 0.3f, 0.35f, 0.07f, 5000.0f, 800.0f);
         }},
        {"bullet_shoot",
         [](Buffer& b) {
             noise(b, 0.0f, 0.2f, 0.6f, 0.04f, 6000.0f, 1500.0f);
             thump(b, 0.0f, 0.4f, 70.0f, 0.03f);
         }},
        {"missile_shoot",
         [](Buffer& b) {
             thump(b, 0.0f, 0.4f, 55.0f, 0.05f);
             whoosh(b, 0.0f, 0.55f, 400.0f, 2500.0f, 0.4f);
         }},
        {"rmissile_shoot",
         [](Buffer& b) {
             whoosh(b, 0.0f, 0.55f, 500.0f, 4500.0f, 0.4f);
             tone(b, 0.0f, 0.4f, 300.0f, 900.0f, W::Sine, 0.15f, 0.2f);
         }},
        {"arrow_shoot",
         [](Buffer& b) {
             play(b, Note{.length = 0.3f,
                          .freq = 220.0f,
                          .wave = W::Triangle,
                          .gain = 0.4f,
                          .attack = 0.001f,
                          .decay = 0.08f,
                          .vibrato = 0.6f,
                          .vibratoRate = 18.0f});
             whoosh(b, 0.02f, 0.3f, 2000.0f, 600.0f, 0.2f);
         }},
        {"arrow_hit",
         [](Buffer& b) {
             thump(b, 0.0f, 0.5f, 80.0f, 0.04f);
             noise(b, 0.0f, 0.06f, 0.3f, 0.015f, 1500.0f);
         }},
        // voices
        {"voice_girlselect", [](Buffer& b) { select(b, kGirl); }},
        {"voice_boyselect", [](Buffer& b) { select(b, kBoy); }},
        {"voice_girlattacked", [](Buffer& b) { attacked(b, kGirl); }},
        {"voice_boyattacked", [](Buffer& b) { attacked(b, kBoy); }},
        {"voice_girldeath", [](Buffer& b) { death(b, kGirl); }},
        {"voice_boydeath", [](Buffer& b) { death(b, kBoy); }},
        {"voice_girlskill",
         [](Buffer& b) {  // "ha-yah!"
             say(b, kGirl, 0.0f, 0.25f, Vowel::A, Vowel::A, 1.1f, 1.2f, 0.6f, 0.05f);
             // Starts 0.02 s after the first syllable ends, and the pitch jumps from 360 to 435 Hz
             // before it falls to 300.
             say(b, kGirl, 0.27f, 0.6f, Vowel::I, Vowel::A, 1.45f, 1.0f, 0.7f);
             whoosh(b, 0.2f, 0.6f, 500.0f, 5000.0f, 0.15f);
         }},
        {"voice_girlwow",
         [](Buffer& b) {  // "wow!"
             say(b, kGirl, 0.0f, 0.8f, Vowel::U, Vowel::O, 1.0f, 1.4f, 0.6f);
         }},
        {"voice_ready",
         [](Buffer& b) {  // "ready"
             say(b, kBoy, 0.0f, 0.3f, Vowel::E, Vowel::E, 1.1f, 1.0f, 0.6f, 0.03f);
             // Begins exactly when the first syllable ends, so the two run together as one word.
             say(b, kBoy, 0.3f, 0.5f, Vowel::I, Vowel::I, 1.05f, 0.85f, 0.6f, 0.02f);
         }},
        {"voice_go",
         [](Buffer& b) {  // "go!"
             say(b, kBoy, 0.0f, 0.6f, Vowel::O, Vowel::U, 1.4f, 1.0f, 0.8f, 0.03f);
         }},
        {"5starvoice",
         [](Buffer& b) {
             brass(b, 0.0f, 0.25f, {60, 64, 67}, 0.12f);
             brass(b, 0.25f, 0.25f, {62, 65, 69}, 0.12f);
             // The three chords follow without a gap, and the last is held. The bells start with
             // it, and the voice comes in at 0.9 s, while it still sounds.
             brass(b, 0.5f, 1.4f, {64, 67, 72, 76}, 0.12f);
             for (int i = 0; i < 6; ++i)
                 bell(b, 0.5f + i * 0.09f, midi(84.0f + i * 2), 0.15f, 0.15f);
             say(b, kGirl, 0.9f, 0.8f, Vowel::U, Vowel::O, 1.0f, 1.4f, 0.5f);
         }},
        {"4starvoice",
         [](Buffer& b) {
             brass(b, 0.0f, 0.25f, {60, 64, 67}, 0.12f);
             brass(b, 0.3f, 1.1f, {65, 69, 72}, 0.12f);
             for (int i = 0; i < 4; ++i)
                 bell(b, 0.3f + i * 0.1f, midi(81.0f + i * 3), 0.15f, 0.15f);
         }},
        // music
        {"bgm_title",
         [](Buffer& b) {
             // The values follow the order of Song's fields: tempo, key, chords, drums, lead,
             // swing, seed. With key 50 the four bars have the roots 50, 58, 53 and 60.
             music(b,
                   Song{100, 50, {{0, true}, {8, false}, {3, false}, {10, false}}, 1, true, 2, 3});
         }},
        {"bgm_lobby",
         [](Buffer& b) {
             music(b, Song{96, 60, {{0, false}, {7, false}, {9, true}, {5, false}}, 1, true, 1, 5});
         }},
        {"bgm_tutorial",
         [](Buffer& b) {
             music(b,
                   Song{120, 65, {{0, false}, {5, false}, {7, false}, {0, false}}, 1, true, 1, 9});
         }},
        {"bgm_defense",
         [](Buffer& b) {
             // No tune here: the driving drums and two bass notes a beat carry the song.
             music(b,
                   Song{128, 52, {{0, true}, {0, true}, {8, false}, {10, false}}, 2, false, 2, 13});
         }},
        {"bgm_dawnofwar",
         [](Buffer& b) {
             // The last chord is major on the fifth of a minor key. Its third, 68 above root 64,
             // lies a semitone below the key note's octave, 69, and so pulls back to the first
             // chord when the round repeats.
             music(b,
                   Song{144, 57, {{0, true}, {10, false}, {8, false}, {7, false}}, 2, true, 2, 17});
         }},
    };
    return table;
}

}  // namespace

// The lookup comes before any change to the buffer, so an unknown name leaves `out` as it was.
bool render(std::string_view name, Buffer& out) {
    const auto& table = recipes();
    auto it = table.find(name);
    if (it == table.end()) return false;
    it->second(out);
    // The levels go by the name's prefix, while wrapping is set inside music(). A new song
    // therefore needs a name starting with bgm_ to be finished like the others.
    if (isMusic(name)) {
        out.finish(0.7f, 0.12f);
    } else {
        out.finish(0.85f, 0.22f);
    }
    return true;
}

bool isMusic(std::string_view name) {
    // substr stops at the end of a short name, so "bgm" or an empty name is simply not music. The
    // 4 must match the length of the prefix.
    return name.substr(0, 4) == "bgm_";
}

}  // namespace sounds
