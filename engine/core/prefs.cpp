/*
 * Keeps the preferences as one JSON object in memory, reads it from the data directory and writes
 * it back whole on save. Setters and deletions change the object and mark it dirty; save() turns
 * it into text, passes that to writeAtomically() and clears the mark only on success. Loading
 * replaces the object, so unsaved changes are lost at that point. The state is shared without a
 * lock, so calls from several threads must not overlap.
 */
#include "engine/core/prefs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {

namespace {
constexpr const char* kFileName = "prefs.json";

struct PrefsState {
    std::string dir;
    bool dirSet = false;
    nlohmann::json values = nlohmann::json::object();
    bool dirty = false;
    Prefs::Fault fault = Prefs::Fault::None;
};

void loadInto(PrefsState& s);

PrefsState& prefs() {
    // Allocated once and never deleted, so preferences can still be used while other statics are
    // destroyed at exit. The initializer hands *p to loadInto() directly, because calling prefs()
    // from here would enter the same static initialization again.
    static PrefsState* s = [] {
        auto* p = new PrefsState();
        if (const char* env = std::getenv("RB_DATA_DIR"); env && *env) {
            p->dir = env;
            p->dirSet = true;
            loadInto(*p);
        }
        return p;
    }();
    return *s;
}

std::string pathIn(const std::string& dir) {
    return dir + "/" + kFileName;
}

// Temporary files are "prefs.json.<pid>.<n>.tmp": each writer has its own, so two processes on
// one data directory never write into the same one.
constexpr const char* kTmpSuffix = ".tmp";

std::string tmpPrefix() {
    return std::string(kFileName) + ".";
}

// The writing process of a temporary file of ours, or 0 when the name is not one.
pid_t tmpOwner(const std::string& name) {
    const std::string prefix = tmpPrefix();
    // The prefix has 11 characters and the suffix 4, so a name needs at least 16.
    // "prefs.json.123.1.tmp" gives 123; "prefs.json.unreadable-1" lacks the suffix and gives 0.
    if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
        !name.ends_with(kTmpSuffix)) {
        return 0;
    }
    long long pid = 0;
    std::size_t i = prefix.size();
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
        pid = pid * 10 + (name[i] - '0');
        // Stops a long run of digits before it can overflow, and keeps the result within what
        // pid_t holds.
        if (pid > 1'000'000'000) return 0;
    }
    if (i == prefix.size() || i >= name.size() || name[i] != '.') return 0;
    return static_cast<pid_t>(pid);
}

// Removes temporary files left by interrupted saves: this process's own (it is not saving
// while it loads) and those of processes that are gone. Another running process's file is
// its save in progress and is left alone.
void removeLeftovers(const std::string& dir) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        const pid_t owner = tmpOwner(name);
        if (owner == 0) continue;
        // Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH means it
        // is gone: EPERM comes from a running process of another user, whose file must stay.
        const bool gone = owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH;
        if (owner == ::getpid() || gone) std::filesystem::remove(entry.path(), ec);
    }
}

// Moves an unreadable file aside ("prefs.json.unreadable-<n>") so that no later save writes
// over what it held; only when the file there is still the one that was read.
void keepAside(const std::string& path, const struct stat& read) {
    struct stat now {};
    // Another process may have renamed a new, good file into place since the read; a different
    // inode or device shows that, and the new file is then left where it is.
    if (::stat(path.c_str(), &now) != 0 || now.st_ino != read.st_ino || now.st_dev != read.st_dev)
        return;
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = path + ".unreadable-" + std::to_string(n);
        // rename() would replace an existing file, so numbers already taken by earlier unreadable
        // files are skipped.
        if (::access(aside.c_str(), F_OK) == 0) continue;
        if (::rename(path.c_str(), aside.c_str()) == 0) {
            log("Preferences: the unreadable file is kept as " + aside);
        }
        return;
    }
}

void loadInto(PrefsState& s) {
    // Cleared before anything can fail, so each early return below leaves an empty, unmodified set
    // of values.
    s.values = nlohmann::json::object();
    s.dirty = false;
    if (!s.dirSet) return;
    removeLeftovers(s.dir);
    const std::string path = pathIn(s.dir);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened, such as one not saved yet, means empty values and no log line.
    if (fd < 0) return;
    struct stat read {};
    std::string text;
    bool ok = ::fstat(fd, &read) == 0;
    char buf[8192];
    while (ok) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!ok) {
        log("Stored preferences in " + path + " cannot be read; starting empty");
        return;
    }
    // With exceptions turned off, bad text comes back as a discarded value. Valid JSON that is not
    // an object, such as [1], is refused too, since values are looked up by key.
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        log("Stored preferences in " + path + " are unreadable; starting empty");
        keepAside(path, read);
        return;
    }
    s.values = std::move(parsed);
}

bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // write() may take fewer bytes than asked, so the loop goes on from where it stopped.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Writes `text` to `path` through a synced temporary file renamed over it.
bool writeAtomically(const std::string& path, const std::string& text, Prefs::Fault fault) {
    static unsigned counter = 0;
    const std::string dir = std::filesystem::path(path).parent_path().string();
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = (dir.empty() ? std::string() : dir + "/") + tmpPrefix() + std::to_string(::getpid()) +
              "." + std::to_string(++counter) + kTmpSuffix;
        // Never an existing file: a name taken is someone's save in progress.
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // Only a taken name is worth another try with the next counter value; other errors would
        // most likely repeat for each name.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        log("Preferences: cannot create " + tmp + ": " + std::strerror(errno));
        return false;
    }
    bool ok = true;
    if (fault == Prefs::Fault::FailWrite) {
        // As if the process stopped half way through the write.
        (void)writeAll(fd, text.substr(0, text.size() / 2));
        ok = false;
    } else {
        ok = writeAll(fd, text);
    }
    // The data must reach the disk before the rename; otherwise a power loss could leave the final
    // name on an empty or partial file.
    if (ok && (fault == Prefs::Fault::FailSync || ::fsync(fd) != 0)) ok = false;
    ::close(fd);
    if (ok && (fault == Prefs::Fault::FailRename || ::rename(tmp.c_str(), path.c_str()) != 0))
        ok = false;
    if (!ok) {
        log("Preferences: saving " + path + " failed; the previous file is kept");
        // With a fault set the temporary file stays, as a crash would leave it, and the next load
        // by this process removes it.
        if (fault == Prefs::Fault::None) ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// The pointer leads into the shared values, so use it before the next change or load.
const nlohmann::json* lookup(std::string_view key) {
    auto& v = prefs().values;
    auto it = v.find(std::string(key));
    return it == v.end() ? nullptr : &*it;
}

void put(std::string_view key, nlohmann::json value) {
    auto& s = prefs();
    s.values[std::string(key)] = std::move(value);
    s.dirty = true;
}
}  // namespace

void Prefs::setDirectory(std::string dir) {
    auto& s = prefs();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) log("Preferences: cannot create the data directory " + dir + ": " + ec.message());
    s.dir = std::move(dir);
    s.dirSet = true;
    loadInto(s);
}

const std::string& Prefs::directory() {
    return prefs().dir;
}

std::string Prefs::filePath() {
    return prefs().dirSet ? pathIn(prefs().dir) : std::string();
}

int Prefs::getInt(std::string_view key, int fallback) {
    const auto* v = lookup(key);
    // Types are matched strictly: a stored 2.5 gives the fallback here, and a stored integer does
    // so in getFloat().
    if (!v || !v->is_number_integer()) return fallback;
    return static_cast<int>(v->get<std::int64_t>());
}

void Prefs::setInt(std::string_view key, int value) {
    put(key, value);
}

float Prefs::getFloat(std::string_view key, float fallback) {
    const auto* v = lookup(key);
    if (!v || !v->is_number_float()) return fallback;
    return static_cast<float>(v->get<double>());
}

void Prefs::setFloat(std::string_view key, float value) {
    // Non-finite numbers have no JSON form; they are kept as 0.
    put(key, std::isfinite(value) ? static_cast<double>(value) : 0.0);
}

std::string Prefs::getString(std::string_view key, std::string_view fallback) {
    const auto* v = lookup(key);
    if (!v || !v->is_string()) return std::string(fallback);
    return v->get<std::string>();
}

void Prefs::setString(std::string_view key, std::string_view value) {
    put(key, std::string(value));
}

bool Prefs::hasKey(std::string_view key) {
    return lookup(key) != nullptr;
}

void Prefs::deleteKey(std::string_view key) {
    auto& s = prefs();
    // Erasing a missing key leaves the mark alone, so it causes no needless write.
    if (s.values.erase(std::string(key)) > 0) s.dirty = true;
}

void Prefs::deleteAll() {
    auto& s = prefs();
    // The file keeps its old content until the next successful save writes the empty object.
    s.values = nlohmann::json::object();
    s.dirty = true;
}

bool Prefs::save() {
    auto& s = prefs();
    if (!s.dirSet) {
        s.dirty = false;  // kept in memory only
        return true;
    }
    if (!s.dirty) return true;
    // Invalid UTF-8 in a stored string is written as the replacement character; the default
    // handler would throw instead.
    std::string text = s.values.dump(1, '\t', false, nlohmann::json::error_handler_t::replace);
    if (!writeAtomically(pathIn(s.dir), text, s.fault)) return false;
    s.dirty = false;
    return true;
}

bool Prefs::dirty() {
    return prefs().dirty;
}

void Prefs::reload() {
    loadInto(prefs());
}

void Prefs::setFaultForTesting(Fault fault) {
    prefs().fault = fault;
}

}  // namespace engine
