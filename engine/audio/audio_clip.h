#pragma once
// Audio clips by resource path ("Sounds/button"). The clip list resources/Sounds/clips.json
// gives each clip's name and length in seconds:
//
//   {"clips": [{"name": "button", "length": 0.25}, ...]}
//
// A clip may also have a sound file, resources/Sounds/<name>.wav, or else the file the build
// synthesized for it (app/sounds) in the generated sound folder; its samples are what the
// output plays (a clip without a file plays silence for its length), and a file without an
// entry in the list takes the file's length. A file in the resource folder replaces the
// generated one without any other change.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
  public:
    // The clip of a path ("Sounds/button" or "button"), or null, with one log line per
    // unknown name, when neither the list nor a file has it.
    static std::shared_ptr<const AudioClip> load(std::string_view path);
    // A clip made in code (tests, generated sounds).
    static std::shared_ptr<const AudioClip> make(std::string name, float lengthSeconds);
    // Forgets the list and the loaded clips.
    static void clearCache();
    // The sound file of a clip name: the resource folder's, else the generated one, else "".
    static std::string soundFile(std::string_view name);
    // The folder of the synthesized sound files, the one the build writes.
    static const std::string& generatedFolder();

    const std::string& name() const { return name_; }
    float length() const { return length_; }

    // Samples for the output: interleaved stereo 32-bit float at the output rate, loaded when
    // the output first needs them. Empty when the clip has no sound file.
    const std::vector<float>& samples(int outputRate) const;

  private:
    friend class AudioClipAccess;
    std::string name_;
    float length_ = 0.0f;
    std::string file_;  // wav path, empty when none
    mutable std::vector<float> samples_;
    mutable int samplesRate_ = 0;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace engine
