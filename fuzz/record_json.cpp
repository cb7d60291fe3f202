// The stored records' JSON reader: it accepts exactly the texts nlohmann's parser accepts, and
// a record it reads writes back to a text that reads as the same record and writes the same.
#include <nlohmann/json.hpp>

#include "fuzz/check.h"
#include "game/core/data/record_json.h"

namespace {

template <class R>
void roundTrip(std::string_view text) {
    auto rec = RecordJson::read<R>(text);
    if (!rec) return;
    const std::string written = RecordJson::write(*rec);
    FUZZ_CHECK(nlohmann::json::accept(written));
    auto again = RecordJson::read<R>(written);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *rec);
    FUZZ_CHECK(RecordJson::write(*again) == written);
}

template <class R>
void mapRoundTrip(std::string_view text) {
    auto map = RecordJson::readMap<R>(text);
    if (!map) return;
    const std::string written = RecordJson::writeMap(*map);
    auto again = RecordJson::readMap<R>(written);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->keys() == map->keys());
    for (const auto& [key, rec] : *map) FUZZ_CHECK(again->at(key) == rec);
    FUZZ_CHECK(RecordJson::writeMap(*again) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text = fuzzText(data, size);
    const bool ours = record_json::Document::parse(text) != nullptr;
    // nlohmann's parser takes a NUL byte for the end of the input and accepts what comes
    // before it; JSON itself has no place for one, so ours refuses every such text.
    if (text.find('\0') != std::string_view::npos) {
        FUZZ_CHECK(!ours);
        return 0;
    }
    FUZZ_CHECK(ours == nlohmann::json::accept(text));
    if (!ours) return 0;

    roundTrip<UserData>(text);
    roundTrip<LobbyData>(text);
    mapRoundTrip<RobotData>(text);
    mapRoundTrip<EquipmentData>(text);

    if (auto s = RecordJson::readString(text)) {
        const std::string written = RecordJson::writeString(*s);
        FUZZ_CHECK(RecordJson::readString(written) == s);
    }
    return 0;
}
