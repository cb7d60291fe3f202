#pragma once
// A small synthesizer for the game's sound files: notes of simple waves or noise with an
// envelope, a pitch glide and a sweeping filter, spoken vowels through formant filters, and a
// 16-bit mono WAV writer. Everything is deterministic: the same recipe writes the same file.

#include <cstdint>
#include <string>
#include <vector>

namespace sounds {

constexpr int kRate = 22050;

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// Mono samples of a fixed length in seconds.
class Buffer {
  public:
    explicit Buffer(float seconds);
    std::vector<float>& samples() { return samples_; }
    const std::vector<float>& samples() const { return samples_; }
    float seconds() const { return static_cast<float>(samples_.size()) / kRate; }
    // Adds one sample at an index; with wrapping the index runs round to the start (a loop
    // whose tail rings into its beginning), otherwise samples past the end are dropped.
    void add(std::size_t index, float value);
    bool wrap = false;
    // Scales every sample so that the loudest is `peak`, or less when the whole would be
    // louder on average (root mean square) than `loudness`, and fades the last milliseconds
    // out (a loop keeps its ends, which join).
    void finish(float peak, float loudness);

  private:
    std::vector<float> samples_;
};

struct Note {
    float start = 0.0f;    // seconds
    float length = 0.1f;   // seconds
    float freq = 440.0f;   // Hz at the start
    float freqEnd = 0.0f;  // Hz at the end (glides exponentially); 0: no glide
    Wave wave = Wave::Sine;
    float gain = 0.5f;
    float attack = 0.005f;  // seconds to full level
    float decay = 0.0f;     // time constant of the exponential fall; 0: holds
    float release = 0.01f;  // seconds of linear fade at the end
    float vibrato = 0.0f;   // depth in semitones
    float vibratoRate = 6.0f;
    float cutoff = 0.0f;     // low-pass corner in Hz at the start; 0: none
    float cutoffEnd = 0.0f;  // at the end; 0: same as the start
    float highpass = 0.0f;   // high-pass corner in Hz; 0: none
    float detune = 0.0f;     // a second voice this many semitones off, at equal level
};

// Renders a note into the buffer, mixed onto what is there.
void play(Buffer& out, const Note& n, std::uint32_t seed = 1);

enum class Vowel { A, E, I, O, U };

// One syllable of a voice: a vowel gliding to another with a pitch contour, and an optional
// breath of noise at its start for a consonant.
struct Syllable {
    float start = 0.0f;
    float length = 0.3f;
    Vowel from = Vowel::A;
    Vowel to = Vowel::A;
    float pitch = 200.0f;     // Hz at the start
    float pitchEnd = 200.0f;  // Hz at the end
    float gain = 0.5f;
    float consonant = 0.0f;   // seconds of noise before the vowel sounds
    float brightness = 1.0f;  // formant scale (1 a man's voice, about 1.2 a woman's)
};

void speak(Buffer& out, const Syllable& s, std::uint32_t seed = 1);

// Writes the buffer as a 16-bit mono PCM WAV file; false when it cannot be written.
bool writeWav(const Buffer& b, const std::string& path);

// Equal-tempered frequency of a note: 69 is A4 (440 Hz).
float midi(float note);

}  // namespace sounds
