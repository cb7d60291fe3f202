/*
 * Loads word lists and looks for their entries in a text. List entries and texts go through the
 * same folding (lower case, plain width, no accents, no separators), which is what makes them
 * comparable. Simple mode searches the folded text as one string. Full mode also splits the text
 * into tokens and compares entries with whole tokens, runs of single letters and sequences of
 * tokens. Entries are tried in the order they were added, so that order decides which one is
 * reported.
 */
#include "engine/platform/profanity.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/resources.h"
#include "engine/text/utf16.h"

namespace engine {

namespace {

// Latin-1 letters with accents to their base letters (lower case), from U+00C0.
constexpr char kLatin1Base[] =
    "aaaaaaaceeeeiiii"   // C0-CF
    "dnooooo*ouuuuyts"   // D0-DF (D7 is the multiplication sign)
    "aaaaaaaceeeeiiii"   // E0-EF
    "dnooooo/ouuuuyty";  // F0-FF (F7 is the division sign)

char32_t foldChar(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
    // Shifts to the ASCII character and folds again, since the result may be a capital: U+FF21
    // becomes 0x41 'A', then 'a'.
    if (c >= 0xFF01 && c <= 0xFF5E) return foldChar(c - 0xFF01 + 0x21);  // full-width ASCII
    if (c >= 0xC0 && c <= 0xFF) {
        const char b = kLatin1Base[c - 0xC0];
        // The two marked places are math signs, not letters, and stay as they are.
        if (b != '*' && b != '/') return static_cast<char32_t>(b);
    }
    return c;
}

// Meant for folded characters: ASCII other than letters and digits separates, including '@' and
// '$', which tokensOf() exempts for itself.
bool isSeparator(char32_t c) {
    if (c < 0x80) {
        return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
    }
    return c == 0xA0 || (c >= 0x2000 && c <= 0x206F) ||  // spaces, dashes, quotes, bullets
           (c >= 0x3000 && c <= 0x3003) ||               // ideographic space and stops
           c == 0x30FB || c == 0xFEFF || (c >= 0xFF01 && c <= 0xFF0F);
}

// Scripts that separate no words with spaces: Thai, CJK, kana, Hangul.
bool isSpaceless(char32_t c) {
    return (c >= 0x0E00 && c <= 0x0E7F) || (c >= 0x1100 && c <= 0x11FF) ||
           (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF66 && c <= 0xFF9F);
}

// Must run after separators are judged, and on the text only; list entries keep their digits.
char32_t leet(char32_t c) {
    switch (c) {
        case '0':
            return 'o';
        case '1':
            return 'i';
        case '3':
            return 'e';
        case '4':
            return 'a';
        case '5':
            return 's';
        case '7':
            return 't';
        case '@':
            return 'a';
        case '$':
            return 's';
        default:
            return c;
    }
}

// The loop ends only because decodeUtf8 moves pos forward.
std::u32string decode(std::string_view text) {
    std::u32string out;
    std::size_t pos = 0;
    while (pos < text.size()) out.push_back(decodeUtf8(text, pos));
    return out;
}

std::u32string foldedWithoutSeparators(std::string_view text) {
    std::u32string out;
    for (char32_t c : decode(text)) {
        // Folding comes first so that full-width punctuation is judged as its ASCII form. "A-b C"
        // becomes "abc".
        c = foldChar(c);
        if (!isSeparator(c)) out.push_back(c);
    }
    return out;
}

// Everything after the stem has to be one of the endings: with a stem of 4, "ducking" leaves "ing"
// and passes, "duckling" leaves "ling" and does not. The stem must not exceed the token's length,
// or substr throws.
bool endsWithSuffix(const std::u32string& token, std::size_t stem) {
    static const std::u32string kSuffixes[] = {U"s",   U"es",  U"ed", U"er",
                                               U"ers", U"ing", U"in", U"y"};
    const std::u32string rest = token.substr(stem);
    return std::find(std::begin(kSuffixes), std::end(kSuffixes), rest) != std::end(kSuffixes);
}

}  // namespace

ProfanityFilter ProfanityFilter::fromResources() {
    ProfanityFilter filter;
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(Resources::root()) / "Profanity";
    std::error_code ec;
    std::vector<fs::path> files;
    // The error code keeps a missing folder from throwing; the loop is then skipped and the filter
    // has no words. Subfolders are not entered.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".txt") files.push_back(it->path());
    }
    // Directory order is unspecified; sorting keeps the order of entries, and so the word
    // firstMatch() reports, the same between runs.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        filter.addListText(ss.str());
    }
    return filter;
}

void ProfanityFilter::addWords(const std::vector<std::string>& words) {
    for (const auto& w : words) {
        std::string_view line = w;
        // Lists are read in binary, so lines with Windows endings still carry '\r' here.
        while (!line.empty() &&
               (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.remove_suffix(1);
        }
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        // Tested after trimming, so an indented '#' also starts a comment.
        if (line.empty() || line.front() == '#') continue;
        Word word;
        word.original = std::string(line);
        word.folded = foldedWithoutSeparators(line);
        // A line of punctuation alone folds to nothing, and an empty entry would be found in every
        // text.
        if (word.folded.empty()) continue;
        word.spaceless = std::any_of(word.folded.begin(), word.folded.end(), isSpaceless);
        words_.push_back(std::move(word));
    }
}

void ProfanityFilter::addListText(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The last line needs no newline: end is then the text's size and start steps past it, which
    // ends the loop. A trailing newline adds one empty line, which addWords() skips.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    addWords(lines);
}

namespace {

// Full mode's tokens of the text (runs of non-separators), folded and with look-alike digits
// read as letters.
std::vector<std::u32string> tokensOf(std::string_view text) {
    std::vector<std::u32string> tokens;
    std::u32string current;
    for (char32_t c : decode(text)) {
        c = foldChar(c);
        // '@' and '$' stay inside tokens so that they can be read as letters: "B@t-m4n" gives
        // "bat" and "man".
        const bool sep = isSeparator(c) && c != '@' && c != '$';
        if (sep) {
            if (!current.empty()) tokens.push_back(std::move(current));
            // A moved-from string has unspecified content, so it is cleared before reuse.
            current.clear();
        } else {
            current.push_back(leet(c));
        }
    }
    if (!current.empty()) tokens.push_back(std::move(current));
    return tokens;
}

// Runs of single letters spelt out one by one ("f u c k").
std::vector<std::u32string> speltRuns(const std::vector<std::u32string>& tokens) {
    std::vector<std::u32string> spelt;
    std::u32string run;
    for (const auto& t : tokens) {
        if (t.size() == 1) {
            run += t;
        } else {
            // One letter alone is an ordinary word, not spelling: tokens "a", "b", "cd", "e" give
            // just the run "ab".
            if (run.size() > 1) spelt.push_back(run);
            run.clear();
        }
    }
    if (run.size() > 1) spelt.push_back(run);
    return spelt;
}

// `folded` is found in the tokens joined without blanks, starting and ending on token
// boundaries.
bool onTokenBoundaries(const std::vector<std::u32string>& tokens, const std::u32string& folded) {
    std::u32string all;
    std::vector<std::size_t> starts;
    for (const auto& t : tokens) {
        starts.push_back(all.size());
        all += t;
    }
    // The total length is added as the end of the last token. For "ab", "cd", "ef" the offsets are
    // 0, 2, 4, 6, so "cdef" matches from 2 to 6, while "bcd" would start at 1 and fails.
    starts.push_back(all.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        // Comparing at the final offset is allowed and sees an empty string, which cannot equal a
        // non-empty entry.
        if (all.compare(starts[i], folded.size(), folded) == 0 &&
            std::find(starts.begin(), starts.end(), starts[i] + folded.size()) != starts.end())
            return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> ProfanityFilter::firstMatch(std::string_view text) const {
    if (words_.empty() || text.empty()) return std::nullopt;
    const std::u32string joined = foldedWithoutSeparators(text);

    if (mode_ == Mode::Simple) {
        // Both forms are searched because an entry may itself hold digits, which the look-alike
        // reading would change. For "b4d", joined keeps "b4d" and leeted is "bad".
        std::u32string leeted = joined;
        for (auto& c : leeted) c = leet(c);
        for (const auto& w : words_) {
            if (joined.find(w.folded) != std::u32string::npos ||
                leeted.find(w.folded) != std::u32string::npos) {
                return w.original;
            }
        }
        return std::nullopt;
    }

    const std::vector<std::u32string> tokens = tokensOf(text);
    const std::vector<std::u32string> spelt = speltRuns(tokens);

    for (const auto& w : words_) {
        // Such entries are searched in the joined text alone; tokens mean little where words are
        // not spaced, so the other checks are skipped.
        if (w.spaceless) {
            if (joined.find(w.folded) != std::u32string::npos) return w.original;
            continue;
        }
        for (const auto& t : tokens) {
            if (t == w.folded) return w.original;
            // The length test comes first, so at least one character is left for the ending.
            if (t.size() > w.folded.size() && t.compare(0, w.folded.size(), w.folded) == 0 &&
                endsWithSuffix(t, w.folded.size())) {
                return w.original;
            }
        }
        for (const auto& s : spelt) {
            // Searched inside the run because neighbouring single letters join it: "a b a d" gives
            // "abad", which holds "bad".
            if (s.find(w.folded) != std::u32string::npos) return w.original;
        }
        // Phrases of several words ("son of a bitch") match the text with blanks removed,
        // on token boundaries.
        if (w.original.find(' ') != std::string::npos && onTokenBoundaries(tokens, w.folded))
            return w.original;
    }
    return std::nullopt;
}

}  // namespace engine
