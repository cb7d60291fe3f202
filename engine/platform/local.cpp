#include "engine/platform/local.h"

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/language.h"
#include "engine/platform/platform.h"

namespace engine {

namespace {

// FNV-1a: the byte is mixed in before the multiplication. The start value is a parameter so that
// one text can give two different hashes.
std::uint64_t fnv1a(std::string_view text, std::uint64_t seed) {
    std::uint64_t h = seed;
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

std::string hex64(std::uint64_t v) {
    // Sixteen hex digits, zero-padded to a fixed width, plus the terminator.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// A file that is missing or cannot be read gives an empty string, which the caller takes as a sign
// to try the next source.
std::string readFirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    if (in) std::getline(in, line);
    return line;
}

}  // namespace

// ---- device

std::string LocalDevice::deviceUniqueIdentifier() {
    // The first result is kept, so later calls agree even if the environment changes; the random
    // fallback depends on this to stay the same between calls.
    if (!id_.empty()) return id_;
    if (const char* env = std::getenv("RB_DEVICE_ID"); env && *env) {
        id_ = env;
        return id_;
    }
    std::string machine = readFirstLine("/etc/machine-id");
    if (machine.empty()) machine = readFirstLine("/var/lib/dbus/machine-id");
    if (!machine.empty()) {
        // The machine identifier is hashed with the user so that it never leaves the process
        // as it stands.
        const std::string source = machine + ":" + std::to_string(static_cast<long>(getuid()));
        // Two 64-bit hashes of the same source, differing in their seed, are joined into 32 hex
        // digits, the same length as the random identifier below.
        id_ = hex64(fnv1a(source, 14695981039346656037ULL)) +
              hex64(fnv1a(source, 0x9E3779B97F4A7C15ULL));
    } else {
        std::random_device rd;
        // random_device yields 32-bit values, so two make one 64-bit half; the cast has to come
        // before the shift, or the upper bits would be lost.
        const std::uint64_t a = (static_cast<std::uint64_t>(rd()) << 32) | rd();
        const std::uint64_t b = (static_cast<std::uint64_t>(rd()) << 32) | rd();
        id_ = hex64(a) + hex64(b);
    }
    return id_;
}

int LocalDevice::systemLanguage() {
    if (const char* env = std::getenv("RB_LANGUAGE"); env && *env) {
        char* end = nullptr;
        const long v = std::strtol(env, &end, 10);
        // The number counts only if strtol consumed the whole value: "10" is taken as a code,
        // "10x" is not and is then tried as a name. A value that fits neither falls through to the
        // locale variables.
        if (end && *end == '\0' && v >= 0 && v <= static_cast<long>(SystemLanguage::Unknown)) {
            return static_cast<int>(v);
        }
        if (auto code = languageCode(env)) return *code;
    }
    // The first variable that is set and not empty decides, even when its locale maps to Unknown;
    // the later ones are then not consulted.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* env = std::getenv(var); env && *env) return languageFromLocale(env);
    }
    return static_cast<int>(SystemLanguage::English);
}

// ---- application

bool isOpenableUrl(std::string_view url) {
    for (const char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return false;
    }
    std::string scheme;
    for (const char c : url) {
        if (c == ':') break;
        scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    // Without a colon the loop copies the whole text, so equal lengths mean there is no scheme.
    // This also refuses an empty link.
    if (scheme.size() == url.size()) return false;
    return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "market";
}

void LocalApplication::quit() {
    if (quit_) return;
    // Set before onQuit() so that a handler calling quit() again returns at once instead of
    // recursing.
    quit_ = true;
    log("platform: quit requested");
    onQuit();
    Engine::instance().quit();
}

void LocalApplication::openUrl(std::string_view url) {
    if (!isOpenableUrl(url)) {
        log(std::string("platform: refused to open link: ") + std::string(url.substr(0, 200)));
        return;
    }
    if (Platform::headless()) {
        log(std::string("platform: open link: ") + std::string(url));
        return;
    }
    // The view need not end in a terminator, but execvp needs a C string, so an owned copy is made
    // before forking.
    const std::string arg(url);
    // Two forks so that no child is left to reap: the first child starts the viewer and ends.
    const pid_t child = fork();
    if (child < 0) {
        log("platform: could not start the link viewer");
        return;
    }
    if (child == 0) {
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            const int devnull = open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                dup2(devnull, STDIN_FILENO);
                dup2(devnull, STDOUT_FILENO);
                dup2(devnull, STDERR_FILENO);
            }
            char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(arg.c_str()),
                                  nullptr};
            execvp("xdg-open", argv);
            // Reached only if execvp failed. _exit skips the exit handlers and the stdio buffers
            // copied from the parent, which would otherwise run or be flushed a second time.
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    // Waits for the first child, which exits right after its own fork, so the game is not held up
    // while the viewer runs.
    waitpid(child, &status, 0);
    log(std::string("platform: open link: ") + arg);
}

void LocalApplication::shareText(std::string_view subject, std::string_view text) {
    log(std::string("platform: share: [") + std::string(subject) + "] " + std::string(text));
}

// ---- game services

LocalGameServices::LocalGameServices() {
    // Queues a first sign-in attempt at construction; its failure arrives with the first pump(),
    // which leaves time to attach handlers.
    signIn();
}

void LocalGameServices::signIn() {
    pending_ = true;
}

void LocalGameServices::pump(float) {
    if (!pending_) return;
    // Cleared before the event so that a signIn() from the handler is kept for the next pump.
    // Several signIn() calls between two pumps give one failure.
    pending_ = false;
    onSignInFailed("no game services on this platform");
}

// ---- store

void LocalStore::initialize(const std::vector<StoreProduct>& catalogue) {
    products_ = catalogue;
    // The products can be read at once, but initialized_ turns true only when this event is
    // delivered, and purchases asked for before then fail.
    queue([this] {
        initialized_ = true;
        onInitialized();
    });
}

std::optional<StoreProduct> LocalStore::product(std::string_view id) const {
    for (const auto& p : products_) {
        if (p.id == id) return p;
    }
    return std::nullopt;
}

void LocalStore::purchase(std::string_view productId) {
    // The queued events outlive the caller's view, so they capture this copy.
    const std::string id(productId);
    const auto p = product(id);
    if (!initialized_ || !p) {
        queue([this, id] { onPurchaseFailed(id, "unknown product"); });
        return;
    }
    if (busy_) {
        queue([this, id] { onPurchaseFailed(id, "another purchase is under way"); });
        return;
    }
    if (!confirm_) {
        queue([this, id] { onPurchaseFailed(id, "no confirmation"); });
        return;
    }
    // Stays set until the answer's event is delivered, not just until the hook answers, so a
    // purchase started in between is refused.
    busy_ = true;
    // The hook may answer at once or much later, so the flag is shared with the callback and
    // outlives this call. The weak pointer expires with the store, whose member alive_ holds the
    // strong reference; the callback checks it before touching the store.
    auto answered = std::make_shared<bool>(false);
    std::weak_ptr<bool> alive = alive_;
    confirm_(*p, [this, id, answered, alive](bool yes) {
        if (*answered || alive.expired()) return;  // one answer per purchase
        *answered = true;
        queue([this, id, yes] {
            // Cleared before the result is told so that the handler can start the next purchase.
            busy_ = false;
            if (yes) {
                onPurchaseCompleted(id);
            } else {
                onPurchaseFailed(id, "cancelled");
            }
        });
    });
}

void LocalStore::pump(float) {
    // Events queued while delivering wait for the next frame.
    std::deque<std::function<void()>> due;
    // Swapping empties events_ first, so the loop does not walk a deque that handlers are
    // appending to.
    due.swap(events_);
    for (auto& e : due) e();
}

// ---- rewarded video

void LocalRewardedVideo::load() {
    if (ready_ || loading_ || showing_) return;
    loading_ = true;
    timer_ = 0;
}

void LocalRewardedVideo::show() {
    if (!ready_ || showing_) {
        // The refusal is reported by the next pump() as not completed; a video already showing
        // plays on.
        failPending_ = true;
        return;
    }
    ready_ = false;
    showing_ = true;
    timer_ = 0;
}

void LocalRewardedVideo::pump(float realDeltaSeconds) {
    // Handled first, so a load() made by the handler already counts this frame's time below.
    if (failPending_) {
        failPending_ = false;
        onCompleted(false);
    }
    if (loading_) {
        timer_ += realDeltaSeconds;
        // With the default 0.5 s and frames of 0.2 s the sum runs 0.2, 0.4, 0.6, so the video is
        // ready on the third pump. One timer serves both phases because loading and showing
        // exclude each other.
        if (timer_ >= loadSeconds_) {
            loading_ = false;
            ready_ = true;
            // A handler may call show() here; the else branch is not taken in this pump, so
            // playing time starts with the next one.
            onLoaded();
        }
    } else if (showing_) {
        timer_ += realDeltaSeconds;
        if (timer_ >= playSeconds_) {
            showing_ = false;
            onCompleted(true);
        }
    }
}

}  // namespace engine
