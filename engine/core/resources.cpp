/*
 * Builds paths under one root folder and reads whole files from them. The root is worked out on
 * first use and then kept, so a later change to the environment has no effect, while setRoot()
 * replaces it at once.
 */
#include "engine/core/resources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {

namespace {
std::string& rootStorage() {
    static std::string dir = [] {
        if (const char* env = std::getenv("RB_RESOURCES"); env && *env) return std::string(env);
        return std::string(RB_RESOURCE_DIR);
    }();
    return dir;
}
}  // namespace

const std::string& Resources::root() {
    return rootStorage();
}

void Resources::setRoot(std::string dir) {
    rootStorage() = std::move(dir);
}

std::string Resources::filePath(std::string_view path, std::string_view extension) {
    std::string out = root();
    out += '/';
    out += path;
    out += extension;
    return out;
}

std::optional<std::string> Resources::readText(std::string_view path, std::string_view extension) {
    // Binary mode keeps the bytes as stored, without line-end translation.
    std::ifstream in(filePath(path, extension), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

}  // namespace engine
