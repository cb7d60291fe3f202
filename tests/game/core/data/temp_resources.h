#pragma once
// A resource root in a fresh temporary folder for the duration of a test; the previous root
// comes back afterwards.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "engine/core/resources.h"

class TempResources {
  public:
    TempResources() : previous_(engine::Resources::root()) {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() /
               ("rb_data_test_" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_ / "XmlData");
        engine::Resources::setRoot(dir_.string());
    }
    ~TempResources() {
        engine::Resources::setRoot(previous_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempResources(const TempResources&) = delete;
    TempResources& operator=(const TempResources&) = delete;

    // Writes resources/<path>.xml.
    void write(std::string_view path, std::string_view text) const {
        std::ofstream out(dir_ / (std::string(path) + ".xml"), std::ios::binary);
        out << text;
    }

  private:
    std::string previous_;
    std::filesystem::path dir_;
};
