/*
 * Answers raid records by handing on what managerRecords() gives, unless a scene overrides it.
 */
#include "game/raid/raid_field.h"

BattleRecords RaidField::raidRecords() {
    return managerRecords();
}
