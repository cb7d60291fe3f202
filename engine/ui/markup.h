#pragma once
// Inline markup of label texts: "[RRGGBB]" sets the colour (six hexadecimal digits, either
// case), "[-]" goes back to the colour before the last one, "[B]" / "[/B]" (or "[b]" / "[/b]")
// turn bold on and off, "[[]" is a literal "[". Any other bracketed text, and a bracket that
// does not close, stays in the text as written.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct LabelSpan {
    std::string text;
    Color color;  // the base colour, or the colour the markup set (alpha from the base)
    bool bold = false;
    bool colored = false;  // a markup colour is in force
};

// Splits a text into runs of one colour and weight. With `encoding` false the whole text is
// one span. Adjacent runs of the same look are merged; empty runs are dropped.
std::vector<LabelSpan> parseMarkup(std::string_view text, Color base = Color::white(),
                                   bool encoding = true);

// The text with every "[" escaped, so that it shows exactly as written inside marked-up text
// and none of it acts as a code.
std::string escapeMarkup(std::string_view text);

// The text without its markup (what the label shows, as plain characters).
std::string stripMarkup(std::string_view text);

}  // namespace engine
