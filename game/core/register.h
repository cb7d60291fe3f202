#pragma once
// Registers the templates and scenes of the game core: the manager's alert, dialog, toast and
// chat filter, the shared widgets' tooltip, and the scenes "Title", "Intro", "Loading" and the
// stand-in "Lobby" (only while no other "Lobby" is registered, so call it after the hub's own
// registration). The app calls it once at start-up, test fixtures before they build what they
// test; calling it again replaces the registrations.

void registerCore();
