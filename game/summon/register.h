#pragma once
// Registers the templates and scenes of draws, the weighted randomizer, artefacts. The app calls it
// once at start-up, test fixtures before they build what they test; calling it again replaces the
// registrations.

void registerSummon();
