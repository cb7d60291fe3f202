#pragma once
// The engine's one log: lines go to stderr; tests capture them.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Writes one line. While a LogCapture is alive the line is recorded there too.
void log(std::string_view message);

// Records every log line written while it lives (the innermost capture wins). By default the
// captured lines are kept off stderr.
class LogCapture {
  public:
    explicit LogCapture(bool alsoToStderr = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    // Number of captured lines that contain `needle`.
    int count(std::string_view needle) const;
    bool contains(std::string_view needle) const { return count(needle) > 0; }
    void clear() { lines_.clear(); }

  private:
    friend void log(std::string_view);
    std::vector<std::string> lines_;
    bool alsoToStderr_;
    LogCapture* outer_;
};

}  // namespace engine
