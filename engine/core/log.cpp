/*
 * Sends each line to the innermost live capture and, unless that capture keeps it, to stderr;
 * captures are chained through outer_, so they must end in the reverse order of their creation.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace engine {

namespace {
LogCapture* g_capture = nullptr;
}

void log(std::string_view message) {
    if (g_capture) {
        g_capture->lines_.emplace_back(message);
        if (!g_capture->alsoToStderr_) return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}

LogCapture::LogCapture(bool alsoToStderr) : alsoToStderr_(alsoToStderr), outer_(g_capture) {
    g_capture = this;
}

LogCapture::~LogCapture() {
    g_capture = outer_;
}

int LogCapture::count(std::string_view needle) const {
    int n = 0;
    for (const auto& l : lines_)
        if (l.find(needle) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
