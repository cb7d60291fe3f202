#pragma once
// Registers the templates of the hub screens: raid list, quests, rankings, chat, daily check-in,
// settings with coupons, and the shop. registerLobby() calls it.

void registerLobbyScreens();
