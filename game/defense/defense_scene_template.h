#pragma once
// The scene "Defense" and the templates of the defense field.

// Registers the scene "Defense" and its templates.
void registerDefenseScene();
