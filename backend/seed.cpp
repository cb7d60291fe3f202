// Seed content loaded into a new store, so that a fresh install behaves like a running title.
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "backend/service_impl.h"

namespace backend {

namespace {

using nlohmann::json;

// Reads a whole seed file and parses it. A file that can't be opened and one with malformed JSON,
// which includes an empty file, both end as StoreOpenError with reason BadSeed and the path in the
// message, so callers never see a parse error from here.
json readJson(const std::string& dir, const char* name) {
    std::string path = dir + "/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw StoreOpenError(StoreOpenError::Reason::BadSeed, "seed file missing: " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return json::parse(ss.str());
    } catch (const json::exception& e) {
        throw StoreOpenError(StoreOpenError::Reason::BadSeed,
                             "seed file " + path + ": " + e.what());
    }
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at the very end.
    y -= m <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted first to round down: -1 gives
    // era -1, not 0. This keeps yoe within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year, from 0. March 1 gives 0 and April 1 gives (153 * 1 + 2) / 5 =
    // 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306
    // and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// "YYYY-MM-DDTHH:MM:SSZ" -> ticks.
std::int64_t parseUtc(const std::string& s) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    char z = 0;
    // All seven conversions must succeed. The last one reads the zone letter, so a time without
    // the closing Z is refused and not taken as local time.
    if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &se, &z) != 7 ||
        z != 'Z' || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 59) {
        throw StoreOpenError(StoreOpenError::Reason::BadSeed,
                             "seed time not in the form YYYY-MM-DDTHH:MM:SSZ: " + s);
    }
    std::int64_t days = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    // days is 64-bit, which makes the whole sum 64-bit. One day after the epoch at 01:00:00 gives
    // 86400 + 3600 = 90000.
    std::int64_t secs = days * 86400 + h * 3600 + mi * 60 + se;
    return kUnixEpochTicks + secs * kTicksPerSecond;
}

}  // namespace

// Fills the tables from the JSON files in the seed directory; with no directory set, the store is
// left untouched. Required fields are read with at(), which throws if the key is absent, and
// optional ones with value(), which falls back to a default.
void Service::Impl::loadSeed() {
    const std::string& dir = options.seedDirectory;
    if (dir.empty()) return;
    try {
        json title = readJson(dir, "title.json");
        db.query("INSERT INTO meta (key, value) VALUES ('title_id', ?)")
            .bind(1, title.at("titleId").get<std::string>())
            .run();

        json data = readJson(dir, "title_data.json");
        for (auto& [key, value] : data.items()) {
            // Strings are stored as they stand; any other JSON value as its JSON text.
            std::string text = value.is_string() ? value.get<std::string>() : value.dump();
            db.query("INSERT INTO title_data (key, value) VALUES (?, ?)")
                .bind(1, key)
                .bind(2, text)
                .run();
        }

        json news = readJson(dir, "news.json");
        int n = 0;
        for (const json& item : news) {
            const json& body = item.at("body");
            // Ids follow the order of the file, starting at news1, so reordering the entries
            // changes which item gets which id.
            db.query("INSERT INTO news (id, timestamp, title, body) VALUES (?, ?, ?, ?)")
                .bind(1, "news" + std::to_string(++n))
                .bind(2, parseUtc(item.at("timestamp").get<std::string>()))
                .bind(3, item.at("title").get<std::string>())
                .bind(4, body.is_string() ? body.get<std::string>() : body.dump())
                .run();
        }

        json coupons = readJson(dir, "coupons.json");
        for (const json& c : coupons) {
            // The statement is kept in a variable because the third binding depends on the entry.
            auto q = db.query("INSERT INTO coupons (code, items, uses_left) VALUES (?, ?, ?)");
            q.bind(1, c.at("code").get<std::string>()).bind(2, c.at("items").dump());
            // A missing "uses" and an explicit null both store NULL, while 0 is stored as the
            // number 0.
            if (c.contains("uses") && !c.at("uses").is_null()) {
                q.bind(3, c.at("uses").get<std::int64_t>());
            } else {
                q.bindNull(3);
            }
            q.run();
        }

        json currencies = readJson(dir, "currencies.json");
        for (const json& c : currencies) {
            // Only the code is required; an absent number is stored as 0.
            db.query(
                  "INSERT INTO currencies (code, initial, recharge_max, recharge_seconds) "
                  "VALUES (?, ?, ?, ?)")
                .bind(1, c.at("code").get<std::string>())
                .bind(2, c.value("initial", 0))
                .bind(3, c.value("rechargeMax", 0))
                .bind(4, c.value("rechargeSeconds", 0))
                .run();
        }

        json statistics = readJson(dir, "statistics.json");
        for (const json& s : statistics) {
            // The epoch is the time of loading, not a value from the file.
            db.query("INSERT INTO statistic_defs (name, weekly, epoch) VALUES (?, ?, ?)")
                .bind(1, s.at("name").get<std::string>())
                .bind(2, s.value("weekly", false) ? 1 : 0)
                .bind(3, nowTicks())
                .run();
        }
    } catch (const json::exception& e) {
        // Reached when a field is missing or has the wrong JSON type. The message names only the
        // directory, since any of the files may be the source.
        throw StoreOpenError(StoreOpenError::Reason::BadSeed,
                             "seed content in " + dir + ": " + e.what());
    } catch (const sql::DbError& e) {
        // Content the store refuses (a coupon code twice, a text where a number belongs).
        throw StoreOpenError(StoreOpenError::Reason::BadSeed,
                             "seed content in " + dir + ": " + e.what());
    }
}

}  // namespace backend
