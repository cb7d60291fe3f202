/*
 * Passes each line straight to the engine log, unfiltered and without a prefix.
 */
#include "game/core/data/data_log.h"

#include <string>

#include "engine/core/log.h"

namespace data_log {
void debug(std::string_view line) {
    engine::log(line);
}
}  // namespace data_log
