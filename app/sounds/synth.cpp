/*
 * Renders notes and vowel syllables sample by sample into a shared buffer, then levels the buffer
 * and writes it as a WAV file. Each voice advances a phase counted in turns from 0 to 1, turns it
 * into a raw wave, shapes that with filters that live for one call, and adds the result times an
 * envelope at its start index. Levelling works on the finished mix, so it comes after the last
 * voice is added. Writing clips whatever lies beyond -1 and 1, so levelling comes before it.
 */
#include "app/sounds/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace sounds {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Deterministic white noise in [-1, 1].
class Noise {
  public:
    // A zero state would stay zero through the shifts and xors, so a zero seed is swapped for a
    // fixed nonzero one.
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // Dividing by 2^31 maps the state to 0..2 before the shift down; a state of 2147483648
        // gives 0.
        return static_cast<float>(state_) / 2147483648.0f - 1.0f;
    }

  private:
    std::uint32_t state_;
};

// A state-variable filter (trapezoidal form, stable at every corner frequency).
class Filter {
  public:
    // Changes the coefficients and leaves the two memories alone, so the corner can move in the
    // middle of a sound. It must run before the first sample: with zero coefficients the low and
    // band outputs stay at 0.
    void set(float freq, float q) {
        // The tangent below grows without bound towards half the sample rate (11025 Hz), so the
        // corner stops at 9922.5 Hz.
        freq = std::clamp(freq, 10.0f, kRate * 0.45f);
        const float g = std::tan(kPi * freq / kRate);
        k_ = 1.0f / q;
        a1_ = 1.0f / (1.0f + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }
    // Runs one sample; the three outputs are kept.
    void run(float x) {
        const float v3 = x - ic2_;
        const float v1 = a1_ * ic1_ + a2_ * v3;
        const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        // Both memories are updated after v1 and v2 are known, because both of those are computed
        // from the old values.
        ic1_ = 2.0f * v1 - ic1_;
        ic2_ = 2.0f * v2 - ic2_;
        low = v2;
        band = v1;
        high = x - k_ * v1 - v2;
    }
    float low = 0.0f, band = 0.0f, high = 0.0f;

  private:
    float k_ = 1.0f, a1_ = 0.0f, a2_ = 0.0f, a3_ = 0.0f;
    float ic1_ = 0.0f, ic2_ = 0.0f;
};

float wave(Wave w, float phase, Noise& noise) {
    switch (w) {
        case Wave::Sine:
            return std::sin(2.0f * kPi * phase);
        case Wave::Square:
            return phase < 0.5f ? 0.8f : -0.8f;
        case Wave::Saw:
            return 2.0f * phase - 1.0f;
        case Wave::Triangle:
            // Rises from -1 at phase 0 to 1 at 0.5 and falls back: 0.25 gives 0, and so does 0.75.
            return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
        case Wave::Noise:
            return noise.next();
    }
    return 0.0f;
}

// Moves by equal ratios in equal times, so from 200 to 800 the middle (t = 0.5) is 400, not 500.
float glide(float from, float to, float t) {
    if (to <= 0.0f || from <= 0.0f || to == from) return from;
    return from * std::pow(to / from, t);
}

// Rounds to the nearest sample and treats negative times as 0; 0.1 s becomes 2205.
std::size_t indexOf(float seconds) {
    return static_cast<std::size_t>(std::max(0.0f, seconds) * kRate + 0.5f);
}

struct Formants {
    float f1, f2, f3;
};

Formants formants(Vowel v) {
    switch (v) {
        case Vowel::A:
            return {800, 1200, 2500};
        case Vowel::E:
            return {500, 1800, 2500};
        case Vowel::I:
            return {300, 2250, 3000};
        case Vowel::O:
            return {480, 850, 2400};
        case Vowel::U:
            return {340, 750, 2300};
    }
    return {500, 1500, 2500};
}

}  // namespace

Buffer::Buffer(float seconds) : samples_(indexOf(seconds), 0.0f) {}

void Buffer::add(std::size_t index, float value) {
    // This check also keeps the modulo below from dividing by zero.
    if (samples_.empty()) return;
    if (index >= samples_.size()) {
        if (!wrap) return;
        index %= samples_.size();
    }
    samples_[index] += value;
}

void Buffer::finish(float peak, float loudness) {
    float loudest = 0.0f;
    double power = 0.0;
    for (float s : samples_) {
        loudest = std::max(loudest, std::fabs(s));
        power += static_cast<double>(s) * s;
    }
    // A silent or empty buffer is skipped, since both ratios below would divide by zero.
    if (loudest > 0.0f) {
        const auto rms =
            static_cast<float>(std::sqrt(power / static_cast<double>(samples_.size())));
        // The smaller ratio meets both limits. With loudest 0.5, rms 0.25, peak 0.9 and loudness
        // 0.3 the ratios are 1.8 and 1.2, so the scale is 1.2 and the peak ends at 0.6.
        const float scale = std::min(peak / loudest, loudness / rms);
        for (float& s : samples_) s *= scale;
    }
    if (wrap) return;
    // At most 110 samples, about 5 ms; the last sample is multiplied by 0, so the sound ends at
    // exactly zero.
    const std::size_t fade = std::min<std::size_t>(samples_.size(), kRate / 200);
    for (std::size_t i = 0; i < fade; ++i)
        samples_[samples_.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
}

void play(Buffer& out, const Note& n, std::uint32_t seed) {
    if (n.length <= 0.0f) return;
    Noise noise(seed);
    Filter low, high;
    const std::size_t first = indexOf(n.start);
    const std::size_t count = indexOf(n.length);
    const float detuneRatio = std::pow(2.0f, n.detune / 12.0f);
    float phase = 0.0f, phase2 = 0.25f;
    for (std::size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float u = t / n.length;
        float f = glide(n.freq, n.freqEnd, u);
        if (n.vibrato > 0.0f)
            f *= std::pow(2.0f, n.vibrato / 12.0f * std::sin(2.0f * kPi * n.vibratoRate * t));
        // The phase is summed step by step because f changes during the note; computing it from f
        // * t would make it jump. At 441 Hz each sample adds 0.02 of a turn.
        phase += f / kRate;
        phase -= std::floor(phase);
        float x = wave(n.wave, phase, noise);
        if (n.detune != 0.0f) {
            phase2 += f * detuneRatio / kRate;
            phase2 -= std::floor(phase2);
            x = 0.5f * (x + wave(n.wave, phase2, noise));
        }
        if (n.cutoff > 0.0f) {
            // The sweep is recomputed every 16 samples (about 0.7 ms) to save a tan and a pow per
            // sample. Sample 0 is included, so the filter is set before it first runs.
            if (i % 16 == 0) low.set(glide(n.cutoff, n.cutoffEnd, u), 0.9f);
            low.run(x);
            x = low.low;
        }
        if (n.highpass > 0.0f) {
            if (i == 0) high.set(n.highpass, 0.7f);
            high.run(x);
            x = high.high;
        }
        // The decay counts from the note's start, not from the end of the attack: with attack 0.01
        // and decay 0.1 the level at 0.01 s is about 0.9.
        float env = n.attack > 0.0f ? std::min(1.0f, t / n.attack) : 1.0f;
        if (n.decay > 0.0f) env *= std::exp(-t / n.decay);
        const float left = n.length - t;
        if (n.release > 0.0f && left < n.release) env *= std::max(0.0f, left / n.release);
        out.add(first + i, x * env * n.gain);
    }
}

void speak(Buffer& out, const Syllable& s, std::uint32_t seed) {
    if (s.length <= 0.0f) return;
    Noise noise(seed);
    std::array<Filter, 3> bands;
    const Formants a = formants(s.from);
    const Formants b = formants(s.to);
    const std::size_t first = indexOf(s.start);
    const std::size_t count = indexOf(s.length);
    // The noise takes at most half the syllable, so some vowel is always left: length 0.3 with
    // consonant 0.2 gives 0.15.
    const float voiced = std::min(s.consonant, s.length * 0.5f);
    float phase = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float u = t / s.length;
        if (i % 32 == 0) {
            // The first vowel holds for 15% of the syllable and the second for the last 15%;
            // between them the formants move in a straight line, halfway at u = 0.5.
            const float m = std::clamp((u - 0.15f) / 0.7f, 0.0f, 1.0f);
            const float k = s.brightness;
            bands[0].set((a.f1 + (b.f1 - a.f1) * m) * k, 8.0f);
            bands[1].set((a.f2 + (b.f2 - a.f2) * m) * k, 10.0f);
            bands[2].set((a.f3 + (b.f3 - a.f3) * m) * k, 12.0f);
        }
        const float f0 =
            glide(s.pitch, s.pitchEnd, u) * (1.0f + 0.012f * std::sin(2.0f * kPi * 5.5f * t));
        phase += f0 / kRate;
        phase -= std::floor(phase);
        // A glottal pulse: a steep rise and a slower fall, with a little breath.
        const float pulse = phase < 0.12f ? phase / 0.12f : 1.0f - (phase - 0.12f) / 0.88f;
        float source = (pulse - 0.5f) * 2.0f + 0.08f * noise.next();
        if (t < voiced) source = 0.6f * noise.next();  // the consonant's breath
        float x = 0.0f;
        const float weights[3] = {1.0f, 0.7f, 0.35f};
        for (int k = 0; k < 3; ++k) {
            bands[static_cast<std::size_t>(k)].run(source);
            x += bands[static_cast<std::size_t>(k)].band * weights[k];
        }
        // A fixed 20 ms rise and 80 ms fall. In syllables under 0.1 s they overlap and full level
        // is not reached: at length 0.06 the level at 0.02 s is 0.5.
        float env = std::min(1.0f, t / 0.02f);
        const float left = s.length - t;
        if (left < 0.08f) env *= std::max(0.0f, left / 0.08f);
        out.add(first + i, x * env * s.gain);
    }
}

bool writeWav(const Buffer& b, const std::string& path) {
    // The data goes to a neighbouring name and is renamed at the end, so a failed write leaves the
    // file at the path as it was.
    const std::string temp = path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    const auto& s = b.samples();
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(s.size() * 2);
    // Shifting the bytes out gives the little-endian order WAV needs on any host.
    auto u32 = [&](std::uint32_t v) {
        const unsigned char c[4] = {
            static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
            static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        std::fwrite(c, 1, 4, f);
    };
    auto u16 = [&](std::uint16_t v) {
        const unsigned char c[2] = {static_cast<unsigned char>(v),
                                    static_cast<unsigned char>(v >> 8)};
        std::fwrite(c, 1, 2, f);
    };
    std::fwrite("RIFF", 1, 4, f);
    // The size field counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of
    // the data header, plus the samples.
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    for (float v : s) {
        // Clamping comes before the conversion, since a value beyond 16 bits would not fit. 1
        // becomes 32767 and -1 becomes -32767.
        const auto q =
            static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        u16(static_cast<std::uint16_t>(q));
    }
    // The stream's error flag stays set, so one check covers all the writes above. Closing flushes
    // the rest and can fail by itself, so its result counts too.
    const bool ok = std::ferror(f) == 0;
    if (std::fclose(f) != 0 || !ok) {
        std::remove(temp.c_str());
        return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

float midi(float note) {
    return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

}  // namespace sounds
