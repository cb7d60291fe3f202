#pragma once
// Registers the scene "Boss" and the template "Prefabs/UserName" (the name tag over a raid
// robot). Called by registerRaid().

void registerBossScene();
