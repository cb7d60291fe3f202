#pragma once
// Command line of robot-battle-server.
//
//   robot-battle-server [--listen HOST:PORT] [--data-dir DIR] [--store URL] [--seed-dir DIR]
//                       [--tls-cert FILE --tls-key FILE] [--threads N]
//                       [--store-connections N] [--rate N]
//                       [--clock TIME|now]

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/server.h"

namespace server {

struct CommandLine {
    ServerOptions server;
    bool help = false;
};

// Reads the arguments after the program name; none with a one-line reason in `error`.
// `packagedSeed` is the seed folder used when --seed-dir is not given.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args,
                                            const std::string& packagedSeed, std::string* error);

const char* usageText();

}  // namespace server
