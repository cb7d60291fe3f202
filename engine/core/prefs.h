#pragma once
// Stored preferences: int, float and text values by key, kept in one JSON file
// ("prefs.json") in the data directory. Changes are written at the end of the frame in which
// they were made (and by save(), on pause and on quit). Every write goes to a temporary file
// of its own (named after the writing process, so two processes on one data directory never
// share one) that is synced and then renamed over the old one, so an interrupted save leaves
// the previous file whole. Loading removes only leftovers of this process or of processes that
// are gone. A file that cannot be read is renamed aside ("prefs.json.unreadable-<n>"), never
// written over, and the values start empty.

#include <string>
#include <string_view>

namespace engine {

class Prefs {
  public:
    // Chooses the data directory (created if missing) and loads the file kept there.
    static void setDirectory(std::string dir);
    static const std::string& directory();
    static std::string filePath();

    // A key holding another type reads as the default.
    static int getInt(std::string_view key, int fallback = 0);
    static void setInt(std::string_view key, int value);
    static float getFloat(std::string_view key, float fallback = 0.0f);
    static void setFloat(std::string_view key, float value);
    static std::string getString(std::string_view key, std::string_view fallback = "");
    static void setString(std::string_view key, std::string_view value);
    static bool hasKey(std::string_view key);
    static void deleteKey(std::string_view key);
    static void deleteAll();

    // Writes now if anything changed since the last write; false (logged) when it failed, in
    // which case the values stay pending for the next save.
    static bool save();
    static bool dirty();
    // Drops the values in memory and reads the file again (what a restart sees).
    static void reload();

    // Test hook: makes the next saves fail at the chosen point, as a crash would.
    enum class Fault { None, FailWrite, FailSync, FailRename };
    static void setFaultForTesting(Fault fault);
};

}  // namespace engine
