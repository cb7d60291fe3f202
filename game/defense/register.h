#pragma once

// Registers the base defense: the scene "Defense" and its templates.
void registerDefense();
