#pragma once
// Packaged resources: text files under the resource folder, addressed by a path without
// extension ("XmlData/robot" -> <root>/XmlData/robot.xml).

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Resources {
  public:
    // The resource folder: RB_RESOURCES from the environment if set, else the folder the
    // build was configured with, unless setRoot chose another.
    static const std::string& root();
    static void setRoot(std::string dir);

    // The full file path of a resource path with the given extension (".xml", ".json", ...).
    static std::string filePath(std::string_view path, std::string_view extension);

    // The text of a resource file, or nothing when the file does not exist or cannot be read.
    static std::optional<std::string> readText(std::string_view path, std::string_view extension);
};

}  // namespace engine
