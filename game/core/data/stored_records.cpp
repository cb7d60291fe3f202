/*
 * Turns the JSON texts stored for an account into typed records and notes, key by key, how each
 * went. Both decodes wrap the answer in a lookup and hand it to a DecodeRun, whose step fetches a
 * text, runs the typed reader and puts the outcome into a RecordLoad. The sign-in decode fills
 * records owned by the caller and stops at the first failure, while the decode of another user
 * builds new records and carries on past failures. The RecordLoad outlives the run and later tells
 * which keys may be stored.
 */
#include "game/core/data/stored_records.h"

#include "game/core/data/record_json.h"

namespace {

std::vector<std::string_view> recordKeys() {
    return {std::begin(ServerDataKeys::All), std::end(ServerDataKeys::All)};
}

// The lookup holds a reference to the map and hands out pointers into it, so the map must outlive
// the lookup and stay unchanged while a text is being read.
StoredTextLookup lookupIn(const std::map<std::string, std::string>& answer) {
    return [&answer](std::string_view key) -> const std::string* {
        auto it = answer.find(std::string(key));
        return it == answer.end() ? nullptr : &it->second;
    };
}

// Runs the decode steps in order; each step reads one key into its target. When the run stops
// at a failure, the remaining keys are marked skipped and their targets stay untouched.
class DecodeRun {
  public:
    DecodeRun(const StoredTextLookup& answer, RecordLoad& load, bool stopAtFailure)
        : answer_(answer), load_(load), stopAtFailure_(stopAtFailure) {}

    template <class R>
    void record(std::string_view key, R& target) {
        step(key, [&](const std::string& text) {
            auto rec = RecordJson::read<R>(text);
            if (!rec) return false;
            // Assigned only after the whole text was read, so a failed read cannot leave a
            // half-filled target.
            target = std::move(*rec);
            return true;
        });
    }

    template <class R>
    void map(std::string_view key, OrderedMap<std::string, R>& target) {
        step(key, [&](const std::string& text) {
            auto m = RecordJson::readMap<R>(text);
            if (!m) return false;
            // The stored map replaces the target as a whole; entries the target held before are
            // not merged in.
            target = std::move(*m);
            return true;
        });
    }

    bool failed() const { return failed_; }
    bool present(std::string_view key) const { return answer_(key) != nullptr; }

  private:
    template <class Read>
    void step(std::string_view key, Read read) {
        if (failed_) {
            load_.set(key, RecordState::Skipped);
            return;
        }
        const std::string* text = answer_(key);
        // A missing key is not a failure: the target keeps its value and the run goes on.
        if (!text) {
            load_.set(key, RecordState::Absent);
            return;
        }
        if (read(*text)) {
            load_.set(key, RecordState::Decoded);
        } else {
            load_.set(key, RecordState::Failed);
            // With stopAtFailure_ false this stays false, so a bad key never causes later ones to
            // be skipped.
            failed_ = stopAtFailure_;
        }
    }

    const StoredTextLookup& answer_;
    RecordLoad& load_;
    bool stopAtFailure_;
    bool failed_ = false;
};

}  // namespace

RecordLoad::RecordLoad() : RecordLoad(recordKeys()) {}

RecordLoad::RecordLoad(const std::vector<std::string_view>& keys) {
    for (auto k : keys) states_.insert_or_assign(std::string(k), RecordState::NotRead);
}

// Gives NotRead both for a key waiting to be decoded and for one this load does not track;
// writable tells the two apart.
RecordState RecordLoad::state(std::string_view key) const {
    const RecordState* s = states_.get(key);
    return s ? *s : RecordState::NotRead;
}

void RecordLoad::set(std::string_view key, RecordState state) {
    states_.insert_or_assign(std::string(key), state);
    // Only the first failure is kept. A later failure, or a later success of the same key, does
    // not change failedKey_.
    if (state == RecordState::Failed && failedKey_.empty()) failedKey_ = std::string(key);
}

bool RecordLoad::writable(std::string_view key) const {
    const RecordState* s = states_.get(key);
    if (!s) return true;
    // A tracked key still at NotRead is refused as well, so nothing can be written before the
    // decode has run.
    return *s == RecordState::Decoded || *s == RecordState::Absent;
}

bool RecordLoad::complete() const {
    for (const auto& [key, s] : states_) {
        // The sign-in decode marks this key Skipped by design, so counting it would keep the
        // result false forever.
        if (key == ServerDataKeys::researchData) continue;
        if (s != RecordState::Decoded && s != RecordState::Absent) return false;
    }
    return true;
}

std::vector<std::string> RecordLoad::decodedKeys() const {
    std::vector<std::string> out;
    for (const auto& [key, s] : states_) {
        if (s == RecordState::Decoded) out.push_back(key);
    }
    return out;
}

RecordLoad decodeStoredRecords(const StoredTextLookup& answer, StoredRecordRefs into) {
    RecordLoad load;
    // "researchData" is asked for with the others and carries nothing; it is never written.
    load.set(ServerDataKeys::researchData, RecordState::Skipped);
    DecodeRun run(answer, load, true);
    run.record(ServerDataKeys::lobbyData, into.lobbyData);
    run.record(ServerDataKeys::userData, into.userData);
    run.map(ServerDataKeys::QuestList, into.questList);
    run.map(ServerDataKeys::TreasureList, into.treasureList);
    run.map(ServerDataKeys::robotList, into.robotList);
    run.map(ServerDataKeys::pilotList, into.pilotList);
    run.map(ServerDataKeys::towerList, into.towerList);
    run.map(ServerDataKeys::invenList, into.invenList);
    // Runs after userData because the new tower is filed under userData.tower. The failure test
    // matters: if userData fails, for example, towerList is marked Skipped and adding a tower
    // would change a map that must stay as it was. If towerList is merely absent, its state is
    // Absent, so the added tower can be stored.
    if (!run.failed() && !run.present(ServerDataKeys::towerList)) {
        into.towerList.insert_or_assign(into.userData.tower, TowerData{});
    }
    return load;
}

RecordLoad decodeStoredRecords(const std::map<std::string, std::string>& answer,
                               StoredRecordRefs into) {
    return decodeStoredRecords(lookupIn(answer), into);
}

OtherUserData OtherUserData::decode(const StoredTextLookup& answer, RecordLoad* load) {
    RecordLoad local(
        {"lobbyData", "userData", "robotList", "TreasureList", "pilotList", "invenList"});
    RecordLoad& l = load ? *load : local;
    // Overwrites whatever the caller's load held, so states or a failed key from an earlier decode
    // do not leak into this one.
    if (load) *load = local;
    OtherUserData out;
    DecodeRun run(answer, l, false);
    run.record(ServerDataKeys::lobbyData, out.lobbyData);
    run.record(ServerDataKeys::userData, out.userData);
    run.map(ServerDataKeys::robotList, out.robotList);
    run.map(ServerDataKeys::TreasureList, out.TreasureList);
    run.map(ServerDataKeys::pilotList, out.pilotList);
    run.map(ServerDataKeys::invenList, out.invenList);
    return out;
}

OtherUserData OtherUserData::decode(const std::map<std::string, std::string>& answer,
                                    RecordLoad* load) {
    return decode(lookupIn(answer), load);
}
