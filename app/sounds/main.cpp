// robot-battle-sounds: writes the sound file of every clip in the clip list.
//
//   robot-battle-sounds CLIP_LIST OUT_DIR
//
// Each clip of the list (resources/Sounds/clips.json) is rendered by its recipe at the list's
// length into OUT_DIR/<name>.wav. A listed clip without a recipe fails the run, so the build
// never ships a silent clip.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/sounds/recipes.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: robot-battle-sounds CLIP_LIST OUT_DIR\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json list = nlohmann::json::parse(text.str(), nullptr, false);
    if (!in || list.is_discarded() || !list.contains("clips") || !list["clips"].is_array()) {
        std::cerr << "robot-battle-sounds: cannot read the clip list " << argv[1] << "\n";
        return 1;
    }
    const std::filesystem::path out(argv[2]);
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    int failures = 0;
    for (const auto& clip : list["clips"]) {
        const std::string name = clip.value("name", "");
        const float length = clip.value("length", 0.0f);
        if (name.empty() || name.find('/') != std::string::npos || !(length > 0.0f)) {
            std::cerr << "robot-battle-sounds: bad entry " << clip.dump() << "\n";
            ++failures;
            continue;
        }
        sounds::Buffer buffer(length);
        if (!sounds::render(name, buffer)) {
            std::cerr << "robot-battle-sounds: no recipe for the clip \"" << name << "\"\n";
            ++failures;
            continue;
        }
        const std::string path = (out / (name + ".wav")).string();
        if (!sounds::writeWav(buffer, path)) {
            std::cerr << "robot-battle-sounds: cannot write " << path << "\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
