#pragma once
// The raid library's registration: the scene "Boss" with its templates, and the raid-friend
// screen. Called by app/register_game.cpp and by the fixtures that need them.

void registerRaid();
