#pragma once
// One chat line stored as the name of a player tag: "{key}◇{line}". The key is the sending
// device's UTC time in ticks (decimal digits); it orders a player's lines (older first) and
// tells them apart. Read back, every tag name carries the title prefix "title.<title id>.",
// which readers delete before splitting on "◇".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct ChatTag {
    // U+25C7 WHITE DIAMOND.
    static constexpr std::string_view Separator = "\u25C7";

    std::string key;
    std::string line;

    // "{key}◇{line}".
    std::string name() const;
    // The key as a 64-bit number, or nothing when it is not one.
    std::optional<std::int64_t> keyNumber() const;

    // A tag name as read back: every occurrence of `prefix` deleted, then split on "◇"
    // (part 0 the key, part 1 the line; a line holding "◇" is cut there). Nothing when the
    // name holds no "◇".
    static std::optional<ChatTag> parse(std::string_view tagName, std::string_view prefix);
    // The key of a line written now: the device's current UTC time in ticks.
    static std::string nowKey();
    // A typed text (a chat text, a display name) made safe to put into a line: label markup in
    // it shows as typed, and it cannot cut the stored tag ("◇" becomes "◆").
    static std::string safeText(std::string_view typed);
};
