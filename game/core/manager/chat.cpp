// Chat tags and the announcements of high-grade draws.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "backend/time.h"
#include "engine/core/log.h"
#include "engine/text/format.h"
#include "engine/ui/markup.h"
#include "game/core/data/ordered_map.h"
#include "game/core/manager/chat_tag.h"
#include "game/core/manager/detail/manager_state.h"
#include "game/core/manager/game_manager.h"

std::string ChatTag::name() const {
    std::string out = key;
    out += Separator;
    out += line;
    return out;
}

std::optional<std::int64_t> ChatTag::keyNumber() const {
    // INT64_MAX has 19 digits, so a longer key is refused even if it only has leading zeros.
    if (key.empty() || key.size() > 19) return std::nullopt;
    std::int64_t v = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        const int d = c - '0';
        // Tests before multiplying, so v never overflows. With v at 922337203685477580, a final 7
        // gives exactly INT64_MAX and passes, while a final 8 lowers the limit to
        // 922337203685477579 and is refused.
        if (v > (INT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

std::optional<ChatTag> ChatTag::parse(std::string_view tagName, std::string_view prefix) {
    std::string name(tagName);
    // An empty prefix would match at every position and erase nothing, so the loop would never
    // end.
    if (!prefix.empty()) {
        for (std::size_t at = name.find(prefix); at != std::string::npos;
             at = name.find(prefix, at))
            name.erase(at, prefix.size());
    }
    const std::size_t sep = name.find(Separator);
    if (sep == std::string::npos) return std::nullopt;
    ChatTag tag;
    tag.key = name.substr(0, sep);
    // The separator is three bytes in UTF-8. For "638◇hi◇yo" sep is 3 and the line starts at 6;
    // the second separator ends it, giving key "638" and line "hi".
    const std::size_t rest = sep + Separator.size();
    const std::size_t next = name.find(Separator, rest);
    tag.line = name.substr(rest, next == std::string::npos ? std::string::npos : next - rest);
    return tag;
}

std::string ChatTag::safeText(std::string_view typed) {
    std::string out;
    out.reserve(typed.size());
    for (std::size_t i = 0; i < typed.size();) {
        if (typed[i] == '[') {
            // Shown as typed inside the line's own colour codes, never read as one.
            out += engine::escapeMarkup("[");
            ++i;
        } else if (typed.substr(i, Separator.size()) == Separator) {
            out += "\xE2\x97\x86";  // U+25C6 BLACK DIAMOND
            i += Separator.size();
        } else {
            // Copying byte by byte is sound for UTF-8, since neither "[" nor the separator can
            // match in the middle of another character.
            out += typed[i++];
        }
    }
    return out;
}

std::string ChatTag::nowKey() {
    return std::to_string(backend::toTicks(backend::systemNow()));
}

namespace {

// Reads the player's tags again and removes the first two, after a failed replacement.
void recoverTags(backend::Client& client) {
    const std::string prefix = client.tagPrefix();
    client.getPlayerTags([&client, prefix](const backend::TagsResult& r) {
        int removed = 0;
        for (const auto& t : r.tags) {
            if (removed == 2) break;
            std::string name = t;
            for (std::size_t at = name.find(prefix); !prefix.empty() && at != std::string::npos;
                 at = name.find(prefix, at))
                name.erase(at, prefix.size());
            // Tags are removed by their bare name, as sendChat does. The name is not parsed, so a
            // tag without a separator can be removed too.
            client.removePlayerTag(name);
            ++removed;
        }
    });
}

}  // namespace

// Starts two independent request chains: one raises the "Chat_ko" statistic, the other stores the
// line as a player tag. Neither waits for the other, so the line is still stored when the
// leaderboard comes back empty.
void GameManager::sendChat(const std::string& msg) {
    auto& c = client();
    // Each answer below tests this handle before touching the manager, which may be gone by then.
    const engine::Ref<GameManager> self(this);

    // Chat order: one above the current top of "Chat_ko".
    backend::LeaderboardRequest top;
    top.statisticName = "Chat_ko";
    top.startPosition = 0;
    top.maxResultsCount = 1;
    c.getLeaderboard(top, [self](const backend::LeaderboardResult& r) {
        if (!self || r.entries.empty()) return;
        // Counted in 64 bits: a top at the largest int32 has no value above it to take.
        const std::int64_t next = static_cast<std::int64_t>(r.entries.front().statValue) + 1;
        if (next > std::numeric_limits<std::int32_t>::max()) return;
        self->client().updateStatistics({{"Chat_ko", static_cast<std::int32_t>(next)}});
    });

    // The line, built and translated on this device.
    const std::string line =
        engine::format("[FF0000][B][{0}][/B] [008000]{1} [FFFFFF]{2}", getString("시스템"),
                       engine::format(getString("{0}님께서"),
                                      ChatTag::safeText(playerName.value_or(std::string()))),
                       msg);

    c.getPlayerTags([self, line](const backend::TagsResult& r) {
        if (!self) return;
        auto& client = self->client();
        const std::string prefix = client.tagPrefix();
        OrderedMap<std::string, std::string> mychatlist;
        for (const auto& t : r.tags) {
            auto tag = ChatTag::parse(t, prefix);
            // A repeated key would overwrite an entry in the map and make the count below too low,
            // so it is treated like an unreadable tag: nothing is added or removed.
            if (!tag || mychatlist.contains(tag->key)) {
                engine::log("chat: a stored tag cannot be read; the announcement is dropped");
                return;
            }
            mychatlist.insert_or_assign(tag->key, tag->line);
        }
        ChatTag fresh{ChatTag::nowKey(), line};
        // Keys never repeat: a line written in the same tick as a stored one goes after it.
        while (mychatlist.contains(fresh.key)) {
            // Counts up to the first free key: with 100 and 101 stored, a new 100 becomes 102.
            auto n = fresh.keyNumber();
            fresh.key = std::to_string(n ? *n + 1 : 0);
        }
        mychatlist.insert_or_assign(fresh.key, fresh.line);

        // The size includes the new line. With three tags stored it is 4 and the line is simply
        // added; with four stored it is 5 and one tag must make room.
        if (mychatlist.size() < 5) {
            client.addPlayerTag(fresh.name());
            return;
        }
        std::vector<ChatTag> entries;
        for (const auto& [k, l] : mychatlist) {
            ChatTag e{k, l};
            // Checked for every entry before sorting, because the comparator dereferences the
            // number without a test. No request has been sent yet, so returning here leaves the
            // stored tags as they were.
            if (!e.keyNumber()) {
                engine::log("chat: a stored tag key is not a number; the announcement is dropped");
                return;
            }
            entries.push_back(std::move(e));
        }
        std::stable_sort(entries.begin(), entries.end(), [](const ChatTag& a, const ChatTag& b) {
            // Compared as numbers, since as text "99" would sort after "100".
            return *a.keyNumber() < *b.keyNumber();
        });
        const std::string oldest = entries.front().name();
        const std::string added = fresh.name();
        // The new tag is added only once the removal has succeeded, so four stored tags go to
        // three and back to four and never reach five. If either request fails, recoverTags runs
        // and the new line is not sent again.
        client.removePlayerTag(
            oldest,
            [self, added] {
                if (!self) return;
                auto& cl = self->client();
                cl.addPlayerTag(added, nullptr, [self](const backend::Error&) {
                    if (self) recoverTags(self->client());
                });
            },
            [self](const backend::Error&) {
                if (self) recoverTags(self->client());
            });
    });
}
