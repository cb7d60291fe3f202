#pragma once
// Registers the templates and scenes of the campaign scene, waves, robot and enemy units,
// projectile. The app calls it once at start-up, test fixtures before they build what they test;
// calling it again replaces the registrations.

void registerBattle();
