#pragma once
// Registers the templates and scenes of robot and pilot screens, formation, collection book, other
// player's view. The app calls it once at start-up, test fixtures before they build what they test;
// calling it again replaces the registrations.

void registerRoster();
