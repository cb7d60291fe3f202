// robot-battle-admin: makes players with teams for duels, raids and rankings on a local backend
// store, and prints what a player has stored.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/admin/give.h"
#include "app/admin/team_records.h"
#include "backend/service.h"
#include "backend/store_url.h"

namespace {

// Printed to stdout for --help, and to stderr when the command line can't be used.
const char* const kUsage =
    R"(usage: robot-battle-admin (--store URL | --db FILE) [--seed DIR] COMMAND [options]

commands:
  create-player --id CUSTOMID --name NAME [--team 1,2,3] [--level N] [--stage N]
                [--wave N] [--boss-stage N] [--pvp N] [--power N] [--fuel N]
                [--tutorials 0|1] [--raid-tickets N]
      one player with a team (records, display name, avatar, board statistics); every robot
      rides its own pilot; --tutorials 0 leaves the hub's and the battle's tutorials to play;
      --raid-tickets N starts the player with N raid tickets instead of a new account's
  create-players --count N [--prefix TEXT]
      N players of growing strength, custom ids and names TEXT1, TEXT2, ... (default "bot")
  befriend --id CUSTOMID --friend CUSTOMID
      raid friends both ways
  give --id CUSTOMID [--rubies N] [--gold N] [--bolts N] [--ticket4 N] [--ticket5 N]
       [--robots KEY[:COPIES],...] [--pilots KEY[:COPIES],...] [--parts IDENTITY,...]
       [--boxes 1,2,...] [--artefacts KEY[:COPIES],...] [--treasures N]
      adds to an existing player: currencies, robots and pilots (spare copies when already
      owned or given with :COPIES), parts of the part table at their lowest values, part boxes,
      artefacts (level 0 with COPIES spare copies, or COPIES more) and free artefact draws
  show --id CUSTOMID
      the player's account, currencies and every stored key
  list [--limit N]
      the players of the store, after a header line
  publish-news --title TEXT --body TEXT
      a news item dated now, shown first on the title screen
  put-coupon --code CODE --items ITEM,... [--uses N]
      adds or replaces a coupon (without --uses any number of players may redeem it)
  set-version --version TEXT
      the title data "version" the game compares with its own

--store URL is sqlite:PATH or a PostgreSQL URI (postgresql://user@host/db, a unix socket
folder as ?host=DIR); --db FILE is short for --store sqlite:FILE.
--seed DIR holds the content a new store starts with (default: the packaged one).
)";

// The first bare word is the command; options are keyed by name without the leading dashes.
struct Args {
    std::string command;
    std::map<std::string, std::string> options;
};

// Each option takes the next argument as its value, whatever that looks like, and a repeated
// option keeps its last value. The command may stand anywhere: "--db a.db show --id p1" gives the
// command show with db = a.db and id = p1. A second bare word is an error.
bool parse(int argc, char** argv, Args* out, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) == 0) {
            if (i + 1 >= argc) {
                *error = "missing value for " + a;
                return false;
            }
            out->options[a.substr(2)] = argv[++i];
        } else if (out->command.empty()) {
            out->command = a;
        } else {
            *error = "unexpected argument: " + a;
            return false;
        }
    }
    return true;
}

// An absent option succeeds and leaves *value alone, so callers set the default beforehand. They
// can also chain calls with || and report the one error text that the first failing call wrote.
bool intOption(const Args& args, const char* name, int* value, std::string* error) {
    auto it = args.options.find(name);
    if (it == args.options.end()) return true;
    try {
        std::size_t used = 0;
        int v = std::stoi(it->second, &used);
        // stoi stops at the first character that is no digit, so the used length is compared to
        // refuse "12x". The exception thrown here joins those stoi throws for empty, non-numeric
        // or too large text, and the catch below words one message for all of them.
        if (used != it->second.size() || v < 0) throw std::invalid_argument("bad");
        *value = v;
        return true;
    } catch (const std::exception&) {
        *error = std::string("--") + name + " takes a whole number of 0 or more";
        return false;
    }
}

// An absent option and an empty one look the same here. Callers that must tell them apart check
// args.options.count first.
std::string option(const Args& args, const char* name) {
    auto it = args.options.find(name);
    return it == args.options.end() ? std::string() : it->second;
}

// Empty items are dropped: "1,,2," gives 1 and 2, and an empty text gives an empty list.
std::vector<std::string> splitList(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ',')) {
        if (!item.empty()) out.push_back(item);
    }
    return out;
}

// The environment variable wins over RB_RESOURCE_DIR whenever it is set, even to an empty text. It
// names the resource folder, and the seed content sits in its backend subfolder.
std::string defaultSeed() {
    const char* res = std::getenv("RB_RESOURCES");
    return std::string(res != nullptr ? res : RB_RESOURCE_DIR) + "/backend";
}

// Returns the exit status 1, so a command can end with "return fail(...)". Status 2 is kept for
// command lines that main can't dispatch.
int fail(const std::string& message) {
    std::cerr << "robot-battle-admin: " << message << "\n";
    return 1;
}

// Adds the service's error code to its message and passes both on to the text form above.
int fail(const backend::Error& e) {
    return fail(e.message + " (error " + std::to_string(e.code) + ")");
}

// Signs in as an existing player, as that player's device would.
bool signInExisting(backend::Service& s, const std::string& customId, std::string* ticket,
                    std::string* playerId, int* rc) {
    // On failure *rc takes the exit status from fail, which has already printed the message, and
    // the ticket and player id stay unset. The caller then just returns rc.
    auto r = s.loginWithCustomId(customId, false);
    if (!r.ok()) {
        *rc = fail("no player with custom id " + customId);
        return false;
    }
    *ticket = r->sessionTicket;
    *playerId = r->playerId;
    return true;
}

int createPlayer(backend::Service& s, const Args& args) {
    std::string id = option(args, "id"), name = option(args, "name"), error;
    if (id.empty() || name.empty()) return fail("create-player needs --id and --name");
    admin::TeamSpec spec;
    // Without --team the default robots of TeamSpec stay. An empty --team does replace them, and
    // the size check below refuses the empty list.
    if (args.options.count("team") != 0) spec.robots = splitList(option(args, "team"));
    if (spec.robots.empty() || spec.robots.size() > 5) return fail("a team holds 1 to 5 robots");
    if (!intOption(args, "level", &spec.level, &error) ||
        !intOption(args, "stage", &spec.stage, &error) ||
        !intOption(args, "wave", &spec.wave, &error) ||
        !intOption(args, "boss-stage", &spec.bossStage, &error) ||
        !intOption(args, "pvp", &spec.pvp, &error) ||
        !intOption(args, "power", &spec.power, &error) ||
        !intOption(args, "fuel", &spec.fuel, &error)) {
        return fail(error);
    }
    // intOption refuses negative numbers, so only the upper bound is left to check. The default of
    // 1 marks the tutorials as done.
    int tutorials = 1;
    if (!intOption(args, "tutorials", &tutorials, &error)) return fail(error);
    if (tutorials > 1) return fail("--tutorials takes 0 or 1");
    spec.tutorialsDone = tutorials == 1;
    // -1 stands for "not given". intOption can't produce it, so 0 stays a real request for a
    // player without tickets.
    int raidTickets = -1;
    if (!intOption(args, "raid-tickets", &raidTickets, &error)) return fail(error);
    // The player must exist before the raid tickets are handled, because the balance is read and
    // lowered through a sign-in as that player.
    auto r = s.createPlayers({admin::makePlayer(id, name, spec)});
    if (!r.ok()) return fail(r.error());
    if (raidTickets >= 0) {
        // Down from a new account's tickets; never more than it has.
        std::string ticket, playerId;
        int rc = 0;
        if (!signInExisting(s, id, &ticket, &playerId, &rc)) return rc;
        auto inv = s.getInventory(ticket);
        if (!inv.ok()) return fail(inv.error());
        // A currency missing from the inventory counts as a balance of 0.
        const auto have = inv->virtualCurrency.find("BO");
        const int now = have == inv->virtualCurrency.end() ? 0 : have->second;
        if (raidTickets > now) return fail("--raid-tickets takes 0 to " + std::to_string(now));
        // The balance is lowered by the difference: with 5 tickets and --raid-tickets 2, 3 are
        // taken away. When the numbers are equal no call is made.
        if (raidTickets < now) {
            auto t = s.subtractVirtualCurrency(
                ticket, backend::CurrencyChange{"BO", now - raidTickets, {}});
            if (!t.ok()) return fail(t.error());
        }
    }
    std::cout << r->front() << " " << id << " " << name << "\n";
    return 0;
}

// The batches of a crowd, each one transaction of rows appended in bulk that fails whole (the
// first ones when the crowd exists already), so a million players never sit in memory at once.
constexpr int kCrowdBatch = 10000;

// The players i = first, first + 1, ... of the crowd's batch from `first`.
std::vector<backend::NewPlayer> crowdBatch(admin::Crowd& crowd, int first, int count) {
    std::vector<backend::NewPlayer> players;
    // The last batch may be short: with a count of 25000, the batch from 20001 holds 5000 players.
    // A first beyond count gives an empty batch.
    for (int i = first; i <= count && i < first + kCrowdBatch; ++i)
        players.push_back(crowd.player(i));
    return players;
}

// On one store connection: the next batch is written out on a thread of its own while the
// store takes this one.
int createPlayersInTurn(backend::Service& s, const std::string& prefix, int count) {
    int made = 0;
    // The crowd is shared by reference with the batch threads, and Crowd::player changes its cache
    // without a lock. That works because next.get() ends one batch before the next is launched, so
    // two never use it at once. A second batch prepared ahead would need its own Crowd.
    admin::Crowd crowd(prefix);
    // launch::async makes the batch start at once on its own thread; a deferred task would run
    // only inside get() and nothing would overlap.
    std::future<std::vector<backend::NewPlayer>> next =
        std::async(std::launch::async, crowdBatch, std::ref(crowd), 1, count);
    for (int first = 1; first <= count; first += kCrowdBatch) {
        std::vector<backend::NewPlayer> players = next.get();
        // The following batch is started before the store call below, so both run side by side.
        // With a count of 25000 the batches start at 1, 10001 and 20001; 30001 is past the end, so
        // the last round starts none.
        if (first + kCrowdBatch <= count) {
            next = std::async(std::launch::async, crowdBatch, std::ref(crowd), first + kCrowdBatch,
                              count);
        }
        auto r = s.createPlayers(players);
        if (!r.ok()) {
            // The batch under way still uses crowd, a local of this function, so it has to end
            // before the return. After the last batch next was emptied by get(), and waiting on it
            // would be invalid, hence the valid() check.
            if (next.valid()) next.wait();
            if (made > 0) std::cout << "created " << made << " players\n";
            return fail(r.error());
        }
        made += static_cast<int>(r->size());
    }
    std::cout << "created " << made << " players\n";
    return 0;
}

// On a PostgreSQL server, whose writers append rows side by side: batches on several
// connections at once, each writing out its own batches. After a failure no batch starts;
// those under way end as they end.
int createPlayersAtOnce(backend::Service& s, const backend::ServiceOptions& opts,
                        const std::string& prefix, int count) {
    constexpr int kConnections = 4;
    // fetch_add hands every worker a different starting number, so no batch is made twice and none
    // is left out while the run succeeds. The limit of 1000000 players set by the caller keeps the
    // counter far from overflowing.
    std::atomic<int> nextFirst{1}, made{0};
    std::atomic<bool> failed{false};
    std::mutex errorLock;
    std::optional<backend::Error> error;
    // Starting number of the batch that error belongs to. Like error and broken, it is shared by
    // the workers and changed under errorLock.
    int errorFirst = 0;
    std::string broken;
    auto work = [&](backend::Service& store) {
        // A Crowd for each worker, since its cache of teams is not locked.
        admin::Crowd crowd(prefix);
        // The flag is read between batches only, so a batch already sent runs to its end and still
        // counts in made when it succeeds.
        while (!failed) {
            const int first = nextFirst.fetch_add(kCrowdBatch);
            if (first > count) return;
            auto r = store.createPlayers(crowdBatch(crowd, first, count));
            if (!r.ok()) {
                // The error of the earliest batch that failed, as one connection would meet it.
                std::lock_guard<std::mutex> hold(errorLock);
                // Batches can fail in any order. If the one from 20001 fails first and the one
                // from 10001 after it, the error of 10001 replaces the other, so the report does
                // not depend on timing.
                if (!error || first < errorFirst) {
                    error = r.error();
                    errorFirst = first;
                }
                failed = true;
                return;
            }
            made += static_cast<int>(r->size());
        }
    };
    std::vector<std::thread> workers;
    // A further connection is opened only when there is a batch for it. With a count of 25000, c =
    // 1 and c = 2 pass and c = 3 does not, which makes two threads plus the calling one for three
    // batches. A count of 10000 starts no thread.
    for (int c = 1; c < kConnections && (c * kCrowdBatch) < count; ++c) {
        workers.emplace_back([&] {
            // An exception leaving a thread's function would end the whole program. It is caught
            // here, whether from opening the connection or from the work, and its text is kept for
            // the calling thread to report.
            try {
                backend::Service own(opts);
                work(own);
            } catch (const std::exception& e) {
                std::lock_guard<std::mutex> hold(errorLock);
                if (broken.empty()) broken = e.what();
                failed = true;
            }
        });
    }
    // The calling thread works too, on the connection it was given, so at most kConnections are in
    // use.
    work(s);
    // After the joins no worker is left, so error and broken can be read below without the lock.
    for (std::thread& t : workers) t.join();
    // On a failure the batches that went through are counted before the error is reported. An
    // error from the store is reported ahead of an exception's text.
    if (made > 0 && (error || !broken.empty())) std::cout << "created " << made << " players\n";
    if (error) return fail(*error);
    if (!broken.empty()) return fail(broken);
    std::cout << "created " << made << " players\n";
    return 0;
}

int createPlayers(backend::Service& s, const backend::ServiceOptions& opts, const Args& args) {
    int count = 0;
    std::string error, prefix = option(args, "prefix");
    if (prefix.empty()) prefix = "bot";
    // count starts at 0, so a missing --count is caught by the range check below.
    if (!intOption(args, "count", &count, &error)) return fail(error);
    if (count < 1 || count > 1000000) return fail("--count takes 1 to 1000000");
    // Without a PostgreSQL URI the batches go through the single connection already open.
    if (opts.postgresUri.empty()) return createPlayersInTurn(s, prefix, count);
    return createPlayersAtOnce(s, opts, prefix, count);
}

int befriend(backend::Service& s, const Args& args) {
    std::string a = option(args, "id"), b = option(args, "friend");
    if (a.empty() || b.empty()) return fail("befriend needs --id and --friend");
    std::string ta, tb, ida, idb;
    int rc = 0;
    // The second sign-in is not tried when the first fails, so rc holds the status of the one that
    // did.
    if (!signInExisting(s, a, &ta, &ida, &rc) || !signInExisting(s, b, &tb, &idb, &rc)) return rc;
    // The game's rule for raid friends: five at most on either side, linked both ways through
    // the service's own mutual-link function.
    auto own = s.getFriends(ta, backend::ProfileOptions{});
    if (!own.ok()) return fail(own.error());
    // This looks at the list of the --id player, before anything is written.
    if (own->friends.size() >= backend::limits::kMaxMutualFriends) {
        return fail(a + " already has five raid friends");
    }
    auto added = s.addFriend(ta, backend::AddFriendRequest{{}, idb});
    // Being friends already is no failure here. The link back is still made, so a pair linked one
    // way only can be completed by running the command again.
    if (!added.ok() && added.error().code != backend::errc::UsersAlreadyFriends) {
        return fail(added.error());
    }
    auto back = s.addCallerToFriendsOf(ta, idb);
    if (!back.ok()) {
        // Takes back the first link so that a failure does not leave the pair linked one way. If
        // added failed with UsersAlreadyFriends, the link was there before this command and stays.
        if (added.ok()) s.removeFriend(ta, idb);
        return fail(back.error());
    }
    std::cout << a << " and " << b << " are raid friends\n";
    return 0;
}

// "7:2,9" as (7, 2), (9, 0).
bool keysWithCopies(const std::string& text, std::vector<std::pair<std::string, int>>* out,
                    std::string* error) {
    for (const std::string& item : splitList(text)) {
        // Without a colon the copies stay 0 and substr(0, npos) below takes the whole item as the
        // key.
        const auto colon = item.find(':');
        int copies = 0;
        if (colon != std::string::npos) {
            try {
                copies = std::stoi(item.substr(colon + 1));
            } catch (const std::exception&) {
                // Text that is no number, as in "7:", becomes -1 and so shares the error for
                // negative copies.
                copies = -1;
            }
            if (copies < 0) {
                *error = "spare copies are a whole number of 0 or more: " + item;
                return false;
            }
        }
        out->emplace_back(item.substr(0, colon), copies);
    }
    return true;
}

// The folder GiftTables::load reads from. It follows the same choice as defaultSeed, without the
// backend subfolder.
std::string resourceDir() {
    const char* res = std::getenv("RB_RESOURCES");
    return res != nullptr ? res : RB_RESOURCE_DIR;
}

// Options are checked before the sign-in, so a malformed number fails without touching the store.
// The five records are then read, changed in memory by applyGift and written back in one update,
// with the rubies added last.
int give(backend::Service& s, const Args& args) {
    std::string id = option(args, "id"), error;
    if (id.empty()) return fail("give needs --id");
    admin::Gift gift;
    // gold, bolts and, further down, treasures go through local ints because intOption writes an
    // int and the Gift fields are 64 bits wide. Rubies are not part of Gift at all: they are a
    // currency of the service, not a field of a stored record.
    int rubies = 0, gold = 0, bolts = 0;
    if (!intOption(args, "rubies", &rubies, &error) || !intOption(args, "gold", &gold, &error) ||
        !intOption(args, "bolts", &bolts, &error) ||
        !intOption(args, "ticket4", &gift.ticket4, &error) ||
        !intOption(args, "ticket5", &gift.ticket5, &error) ||
        !keysWithCopies(option(args, "robots"), &gift.robots, &error) ||
        !keysWithCopies(option(args, "pilots"), &gift.pilots, &error) ||
        !keysWithCopies(option(args, "artefacts"), &gift.artefacts, &error)) {
        return fail(error);
    }
    int treasures = 0;
    if (!intOption(args, "treasures", &treasures, &error)) return fail(error);
    gift.treasures = treasures;
    gift.gold = gold;
    gift.bolts = bolts;
    gift.parts = splitList(option(args, "parts"));
    gift.boxes = splitList(option(args, "boxes"));
    std::string ticket, playerId;
    int rc = 0;
    if (!signInExisting(s, id, &ticket, &playerId, &rc)) return rc;

    backend::GetUserDataRequest read;
    // These are the keys applyGift looks up. A record the player does not have is simply missing
    // from stored and starts empty there, except userData, which must exist even for a gift of
    // rubies alone.
    read.keys = {"userData", "robotList", "pilotList", "invenList", "TreasureList"};
    auto data = s.getUserData(ticket, read);
    if (!data.ok()) return fail(data.error());
    std::map<std::string, std::string> stored;
    for (const auto& [key, rec] : data->data) stored[key] = rec.value;
    // On success stored no longer holds what was read but the changed records alone, so the write
    // and the printed list below cover just those.
    if (!admin::applyGift(gift, admin::GiftTables::load(resourceDir()), stored, &error)) {
        return fail(error);
    }
    // The records first, then the rubies: a failure in between never leaves rubies given for
    // records that were not written.
    if (!stored.empty()) {
        backend::UpdateUserDataRequest write;
        write.data = stored;
        write.permission = backend::Permission::Public;
        auto w = s.updateUserData(ticket, write);
        if (!w.ok()) return fail(w.error());
    }
    if (rubies > 0) {
        auto r = s.addVirtualCurrency(ticket, backend::CurrencyChange{"RB", rubies, {}});
        if (!r.ok()) return fail(r.error());
    }
    std::cout << "gave " << id << ":";
    for (const auto& [key, text] : stored) std::cout << " " << key;
    if (rubies > 0) std::cout << " RB";
    std::cout << "\n";
    return 0;
}

// Signs in as the player, then reads account, currencies and records in turn, printing each part
// as it arrives. A failure later on therefore comes after the earlier parts have been printed.
int show(backend::Service& s, const Args& args) {
    std::string id = option(args, "id");
    if (id.empty()) return fail("show needs --id");
    std::string ticket, playerId;
    int rc = 0;
    if (!signInExisting(s, id, &ticket, &playerId, &rc)) return rc;
    auto info = s.getAccountInfo(ticket);
    if (!info.ok()) return fail(info.error());
    std::cout << "player " << info->playerId << "\n"
              << "custom id " << info->customId << "\n"
              << "display name " << info->titleDisplayName.value_or("(none)") << "\n"
              << "avatar " << info->avatarUrl.value_or("(none)") << "\n";
    auto inv = s.getInventory(ticket);
    if (!inv.ok()) return fail(inv.error());
    for (const auto& [code, balance] : inv->virtualCurrency) {
        std::cout << "currency " << code << " " << balance << "\n";
    }
    auto data = s.getUserData(ticket, backend::GetUserDataRequest{});
    if (!data.ok()) return fail(data.error());
    for (const auto& [key, rec] : data->data) {
        std::cout << "key " << key << " ("
                  << (rec.permission == backend::Permission::Public ? "public" : "private") << ") "
                  << rec.value << "\n";
    }
    return 0;
}

int list(backend::Service& s, const Args& args) {
    int limit = 100;
    std::string error;
    if (!intOption(args, "limit", &limit, &error)) return fail(error);
    auto r = s.listAccounts(limit);
    if (!r.ok()) return fail(r.error());
    // The header is printed after the call has succeeded, so a failure leaves stdout empty. A
    // player without a display name gets "-", which keeps the third column filled.
    std::cout << "player custom-id display-name\n";
    for (const auto& a : *r) {
        std::cout << a.playerId << " " << a.customId << " " << a.displayName.value_or("-") << "\n";
    }
    return 0;
}

int publishNews(backend::Service& s, const Args& args) {
    std::string title = option(args, "title"), body = option(args, "body");
    if (title.empty()) return fail("publish-news needs --title and --body");
    auto r = s.publishNews(title, body);
    if (!r.ok()) return fail(r.error());
    std::cout << "published " << *r << "\n";
    return 0;
}

int putCoupon(backend::Service& s, const Args& args) {
    std::string code = option(args, "code"), error;
    std::vector<std::string> items = splitList(option(args, "items"));
    if (code.empty() || items.empty()) return fail("put-coupon needs --code and --items");
    // An empty optional stands for no limit on the uses. The presence of the option is tested, not
    // its value, so that --uses 0 is passed on as 0 and not taken for unlimited.
    std::optional<std::int64_t> uses;
    if (args.options.count("uses") != 0) {
        int n = 0;
        if (!intOption(args, "uses", &n, &error)) return fail(error);
        uses = n;
    }
    auto r = s.putCoupon(code, items, uses);
    if (!r.ok()) return fail(r.error());
    std::cout << "coupon " << code << "\n";
    return 0;
}

int setVersion(backend::Service& s, const Args& args) {
    std::string version = option(args, "version");
    // option gives the same empty text for an absent and an empty --version, so both are refused.
    if (version.empty()) return fail("set-version needs --version");
    auto r = s.setTitleData("version", version);
    if (!r.ok()) return fail(r.error());
    std::cout << "version " << version << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    std::string error;
    // Help is looked for before parse, which would take --help as an option and complain about its
    // missing value. It also works without a store or a command.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
            std::cout << kUsage;
            return 0;
        }
    }
    if (!parse(argc, argv, &args, &error)) {
        std::cerr << error << "\n" << kUsage;
        return 2;
    }
    std::string db = option(args, "db"), store = option(args, "store");
    // The two tests are equal when both --db and --store are given or neither is, so exactly one
    // must be present.
    if (db.empty() == store.empty() || args.command.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    backend::ServiceOptions opts;
    // --db FILE is rewritten as sqlite:FILE, so both forms take the same path. The call fills
    // opts, and the steps below read databasePath and postgresUri from it.
    if (!backend::applyStoreUrl(store.empty() ? "sqlite:" + db : store, opts, error)) {
        return fail(error);
    }
    // A store in a folder not made yet (a fresh data folder of the game) gets its folder.
    if (std::filesystem::path parent = std::filesystem::path(opts.databasePath).parent_path();
        opts.postgresUri.empty() && !parent.empty()) {
        // With an error_code the call reports a failed folder through ec and does not throw, which
        // matters because this step stands outside the try block below.
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
    }
    // Tests for presence, so a --seed given with an empty value is passed on as it is and does not
    // fall back to the default.
    opts.seedDirectory = args.options.count("seed") != 0 ? option(args, "seed") : defaultSeed();
    // Covers opening the store and running the command. Exceptions that a command does not catch,
    // such as the JSON library's type errors from applyGift when a stored field has an unexpected
    // type, end here as a message and status 1.
    try {
        backend::Service service(opts);
        if (args.command == "create-player") return createPlayer(service, args);
        if (args.command == "create-players") return createPlayers(service, opts, args);
        if (args.command == "befriend") return befriend(service, args);
        if (args.command == "give") return give(service, args);
        if (args.command == "show") return show(service, args);
        if (args.command == "list") return list(service, args);
        if (args.command == "publish-news") return publishNews(service, args);
        if (args.command == "put-coupon") return putCoupon(service, args);
        if (args.command == "set-version") return setVersion(service, args);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    // Reached when no command name matched, which is after the store has been opened.
    std::cerr << "unknown command: " << args.command << "\n" << kUsage;
    return 2;
}
