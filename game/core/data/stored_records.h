#pragma once
// Decoding the records of an account from the backend's answer, and which of them may be
// written back.
//
// The sign-in decode reads "lobbyData", "userData", "QuestList", "TreasureList",
// "robotList", "pilotList", "towerList", "invenList" in this order, each present key
// replacing the record or map it names. The first key that fails to decode stops the
// decode: that record and every later one keep what they held, and the default tower is
// not added. Such a record was never read from the store, so writing it back would replace
// the stored data with defaults: RecordLoad::writable says no for it, and the save path
// must leave those keys out.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/data/ordered_map.h"
#include "game/core/data/records.h"

// What happened to one record key during a decode.
enum class RecordState {
    NotRead,  // no decode has looked at this key yet
    Absent,   // the answer did not hold the key; the constructor's record stands
    Decoded,  // read from the stored text
    Failed,   // the stored text did not decode; the record was left as it was
    Skipped,  // not looked at because an earlier key failed
};

class RecordLoad {
  public:
    RecordLoad();
    explicit RecordLoad(const std::vector<std::string_view>& keys);

    RecordState state(std::string_view key) const;
    void set(std::string_view key, RecordState state);

    // The key's record came from the store (or the store had none, so there is nothing to
    // overwrite): writing it keeps the stored data consistent. Keys that are not records
    // (such as "phonekey") are always writable.
    bool writable(std::string_view key) const;
    // Every record key was decoded or absent.
    bool complete() const;
    // The key that failed, or empty.
    const std::string& failedKey() const { return failedKey_; }
    // The record keys that decoded, in decode order.
    std::vector<std::string> decodedKeys() const;

  private:
    OrderedMap<std::string, RecordState> states_;
    std::string failedKey_;
};

// The stored text under a key of the answer, or null when the answer lacks the key.
using StoredTextLookup = std::function<const std::string*(std::string_view key)>;

// The manager's records, filled by the sign-in decode.
struct StoredRecordRefs {
    LobbyData& lobbyData;
    UserData& userData;
    QuestMap& questList;
    TreasureMap& treasureList;
    RobotMap& robotList;
    PilotMap& pilotList;
    TowerMap& towerList;
    InvenMap& invenList;
};

// The keys the sign-in decode reads, in its order ("researchData" is never decoded).
inline constexpr std::string_view kSignInDecodeOrder[] = {"lobbyData",    "userData",  "QuestList",
                                                          "TreasureList", "robotList", "pilotList",
                                                          "towerList",    "invenList"};

// The sign-in decode: reads each key present, in order, stopping at the first failure;
// when the answer holds no "towerList", adds a new TowerData under userData.tower.
RecordLoad decodeStoredRecords(const StoredTextLookup& answer, StoredRecordRefs into);
RecordLoad decodeStoredRecords(const std::map<std::string, std::string>& answer,
                               StoredRecordRefs into);

// Another player's records, read by that player's backend identifier. Each present key is
// decoded into a record made by its constructor; absent keys leave the constructor's record.
struct OtherUserData {
    // The keys asked for, in this order (the profile view asks "lobbyData" first as well).
    static constexpr std::string_view Keys[] = {"userData", "robotList", "TreasureList",
                                                "pilotList", "invenList"};

    LobbyData lobbyData;
    UserData userData;
    RobotMap robotList;
    TreasureMap TreasureList;
    PilotMap pilotList;
    InvenMap invenList;

    // Decodes "lobbyData" and the five keys above when present. A key that fails to decode
    // leaves its constructor's record and the others are still read (nothing of another
    // player's is ever written back); `load` (when given) tells which keys came through.
    static OtherUserData decode(const StoredTextLookup& answer, RecordLoad* load = nullptr);
    static OtherUserData decode(const std::map<std::string, std::string>& answer,
                                RecordLoad* load = nullptr);
};
