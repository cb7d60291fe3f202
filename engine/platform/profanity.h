#pragma once
// The profanity filter: checks whether a text contains a word of its word lists.
//
// Word lists are text files under the resource folder "Profanity/" (one word or phrase a line,
// '#' starts a comment line); the check runs over all lists at once, whatever the language.
//
// Two modes:
//   - Simple, for languages written without spaces between words (Korean, Japanese, Chinese,
//     Thai): a word matches anywhere in the text once case, width, accents, blanks and
//     punctuation are set aside ("씨 발", "S.H.I.T" and "bullshit" all match "shit").
//   - Full, for the others: words of letters and digits match whole words of the text, also
//     with a plural or verb ending ("shits", "fucking"), written with look-alike digits
//     ("sh1t"), or spelt out in single letters ("f u c k", "f.u.c.k"), while words that merely
//     contain one ("class", "Scunthorpe") pass. Words with characters of scripts written
//     without spaces still match anywhere, as in the simple mode.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ProfanityFilter {
  public:
    enum class Mode { Simple, Full };

    ProfanityFilter() = default;

    // A filter with every word list under the resource folder "Profanity/".
    static ProfanityFilter fromResources();

    // Adds words (as a list file would give them; empty lines and comments are skipped).
    void addWords(const std::vector<std::string>& words);
    // Adds the words of a list file's text.
    void addListText(std::string_view text);

    void setMode(Mode mode) { mode_ = mode; }
    Mode mode() const { return mode_; }

    bool containsProfanity(std::string_view text) const { return firstMatch(text).has_value(); }
    // The list word that matched first, or nothing.
    std::optional<std::string> firstMatch(std::string_view text) const;

    std::size_t wordCount() const { return words_.size(); }

  private:
    struct Word {
        std::string original;
        std::u32string folded;  // case, width and accents folded, separators removed
        bool spaceless;         // holds characters of scripts written without spaces
    };
    std::vector<Word> words_;
    Mode mode_ = Mode::Full;
};

}  // namespace engine
