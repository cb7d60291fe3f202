#pragma once
// For tests of scrolling lists: drags the list an entry sits in the way a finger would (pressed
// on something in the list, moved, lifted) toward the entry, until the entry is in reach, and
// then taps it when it (or something on it) takes taps. In reach: a tap on it reaches it, or,
// for an entry that takes no taps, its centre shows inside the list's window. The answer says what
// happened, so a table test can tell which list failed how.
//
//   ScrollReach r = scrollToAndTap(world, *lastEntry);
//   EXPECT_TRUE(r.hiddenAtFirst); EXPECT_TRUE(r.reached);

#include <string>

#include "engine/core/object.h"
#include "engine/core/testing/world.h"

struct ScrollReach {
    bool hiddenAtFirst = false;  // the entry was out of reach before any drag
    int drags = 0;               // drags made until it was in reach
    bool reached = false;        // it came into reach
    bool tapped = false;         // it (or something on it) takes taps and was tapped
    std::string why;             // what went wrong, for the test's message
};

// Drags at most `maxDrags` times, 150 screen pixels each, along the list's axis.
ScrollReach scrollToAndTap(engine::testing::World& world, engine::GameObject& entry,
                           int maxDrags = 40);
