/*
 * Drives the real game for scripts and plain runs: open() sets up folders, backend, random seed,
 * engine systems and display, step() advances one frame, and close() takes it all down in a fixed
 * order. Taps and drags send pointer events and call step() themselves, so game time passes during
 * them and the run can end halfway through one. Records can be read in two ways: dump() writes
 * what the game manager holds in memory, while storedField() asks the backend. Actions that can
 * fail return false and put the reason in *why.
 */
#include "app/game_host.h"

#include <charconv>

#include "app/register_game.h"
#include "engine/core/templates.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "backend/remote.h"
#include "backend/service.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/platform/platform.h"
#include "engine/render/display.h"
#include "engine/systems/systems.h"
#include "engine/ui/automation.h"
#include "engine/ui/camera.h"
#include "engine/ui/controls.h"
#include "engine/ui/input.h"
#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/scenes/scenes.h"

namespace app {

namespace {

// The steady clock does not jump when the system time is changed, so two readings can be
// subtracted for frame pacing. A single reading is no time of day.
std::int64_t monotonicNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Looks for a manager that is already there and answers null once shutdown has begun, so each
// caller has to check for null.
GameManager* existingManager() {
    if (GameManager::isShuttingDown) return nullptr;
    return engine::findObjectOfType<GameManager>(true);
}

// The world point at the middle of what the object shows: its widget's rectangle, else its
// position.
engine::Vec3 centreOf(engine::GameObject& obj) {
    if (auto* widget = obj.getComponent<engine::UIWidget>()) {
        std::vector<engine::Vec3> corners = widget->worldCorners();
        // Corners 0 and 2 are taken as opposite ones, so their mean is the middle: (0, 0) and (4,
        // 2) give (2, 1). Another number of corners falls through to the object's position.
        if (corners.size() == 4) {
            return {(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f,
                    obj.transform().position().z};
        }
    }
    return obj.transform().position();
}

// Walks up the parents and puts each name in front, so Ok inside Panel inside Root reads
// "Root/Panel/Ok" in a failure message.
std::string describe(const engine::GameObject& obj) {
    std::string path = obj.name();
    for (const engine::GameObject* p = obj.parent(); p; p = p->parent())
        path = p->name() + "/" + path;
    return path;
}

}  // namespace

// The local backend of a run started with --server-clock: its clock starts at the given time
// and runs with the game's frames; scripts move it on.
struct GameHost::TestClock {
    std::int64_t startSeconds = 0;  // since 1970
    // The total shift made by moveClock(), added to the engine's running time. It can be negative.
    double movedSeconds = 0;
    // Declared last and so destroyed first: its clock callback reads the fields above.
    std::unique_ptr<backend::Service> service;

    backend::TimePoint now() const {
        // A start of 1000, a shift of 60 and 2.5 engine seconds give 1062.5 seconds.
        const double s = static_cast<double>(startSeconds) + movedSeconds +
                         engine::Engine::instance().realtimeSeconds();
        return backend::TimePoint(std::chrono::duration_cast<backend::TimePoint::duration>(
            std::chrono::duration<double>(s)));
    }
};

struct GameHost::Display {
    engine::render::Display screen;
    // Stays false when a window was wanted but could not be opened, so the rest of the code treats
    // that run as headless.
    bool windowed = false;
};

GameHost::GameHost(Options options) : options_(std::move(options)) {}

GameHost::~GameHost() {
    close();
}

bool GameHost::open(std::string* why) {
    dataDir_ = options_.dataDir.empty() ? defaultDataDir() : options_.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    // A folder that already exists is no error for create_directories.
    if (ec || !std::filesystem::is_directory(dataDir_)) {
        *why = "cannot use the data folder " + dataDir_ + (ec ? " (" + ec.message() + ")" : "");
        return false;
    }
    // Preferences share the data folder unless they are given one of their own.
    std::string prefsDir = dataDir_;
    if (!options_.prefsDir.empty()) {
        prefsDir = options_.prefsDir;
        std::filesystem::create_directories(prefsDir, ec);
        if (ec || !std::filesystem::is_directory(prefsDir)) {
            *why = "cannot use the preferences folder " + prefsDir;
            return false;
        }
    }
    engine::Prefs::setDirectory(prefsDir);
    GameManager::setDataDirectory(dataDir_);
    // Settles the backend before the first scene is loaded: a server, a local service with a
    // movable clock, or, with neither option, whatever the manager uses by default.
    if (!options_.server.empty()) {
        if (options_.serverClock) {
            *why = "--server-clock moves the local store's clock; a server's runs from its --clock";
            return false;
        }
        remote_ = backend::RemoteOptions{options_.server, options_.serverCa};
        GameManager::useServer(remote_);
    } else if (options_.serverClock) {
        clock_ = std::make_unique<TestClock>();
        clock_->startSeconds = *options_.serverClock;
        backend::ServiceOptions backendOptions;
        backendOptions.databasePath = dataDir_ + "/backend.sqlite";
        backendOptions.seedDirectory = engine::Resources::root() + "/backend";
        backendOptions.titleId = GameSettings::load().titleId;
        // The callback keeps a plain pointer. It stays valid because the clock object sits on the
        // heap behind clock_ and owns the service that calls back.
        TestClock* c = clock_.get();
        backendOptions.clock = [c] { return c->now(); };
        try {
            clock_->service = std::make_unique<backend::Service>(backendOptions);
        } catch (const std::exception& e) {
            *why = std::string("cannot open the backend store: ") + e.what();
            return false;
        }
        GameManager::useBackend(clock_->service.get());
    }

    // Without a given seed the low 31 bits of the steady clock are used, which fit a non-negative
    // int. Passing a seed gives the generator the same start on each run.
    const std::uint32_t seed =
        options_.seed ? *options_.seed : static_cast<std::uint32_t>(monotonicNanos() & 0x7fffffff);
    engine::Random::initState(static_cast<int>(seed));

    registerGame();

    // The engine's systems, among them the platform services that deliver their events
    // (game-services sign-in, store, videos) at the start of each frame.
    engine::installSystems();
    // The listener captures this, so its id is kept for close() to remove it before the host is
    // gone.
    sceneListener_ = engine::Scenes::addSceneLoadedListener(
        [this](const std::string& name) { print("scene: " + name); });

    // A window where there is a display (mouse as the finger, Escape as the back key, closing
    // as quitting), else an off-screen frame that is drawn only for screenshots.
    display_ = std::make_unique<Display>();
    if (!options_.headless && !engine::Platform::headless()) {
        display_->windowed = display_->screen.open(engine::render::DisplayMode::Windowed);
        if (display_->windowed)
            display_->screen.attach();
        else
            print("no window could be opened; running headless");
    }
    // Reached both for a headless run and for a window that failed to open.
    if (!display_->windowed) display_->screen.open(engine::render::DisplayMode::Headless);

    engine::Scenes::load(kTitleSceneName);
    // Set only after the steps above have succeeded; close() does nothing without it.
    opened_ = true;
    // Pacing starts from here, so the time spent on setup is not counted as frames to catch up.
    nextFrameNanos_ = monotonicNanos();
    return true;
}

void GameHost::close() {
    // The destructor calls this again after an explicit close(); that second call, and one on a
    // host that never opened, return here.
    if (!opened_ || closed_) return;
    closed_ = true;
    engine::Engine& e = engine::Engine::instance();
    // The quit comes before the save, so preferences the game sets while quitting still reach the
    // file.
    e.quit();
    engine::Prefs::save();
    engine::Scenes::removeSceneLoadedListener(sceneListener_);
    if (display_) display_->screen.detach();
    // The display is detached before the world is reset and freed after it. The local service goes
    // later still, since game objects may use it until the reset, and the manager is told to let
    // go of it before it is freed.
    e.reset();
    display_.reset();
    if (clock_) {
        GameManager::useBackend(nullptr);
        clock_.reset();
    }
    // The server setting belongs to the manager class, not to this host, so it is emptied here and
    // does not carry over to a later run in the same process.
    if (!remote_.url.empty()) GameManager::useServer(backend::RemoteOptions());
    std::fflush(stdout);
}

// Engine time, the same value that the time limit and the test clock use.
double GameHost::now() const {
    return engine::Engine::instance().realtimeSeconds();
}

// Runs one frame and returns true, or returns false with stopReason_ set and no frame run. The
// stop checks come first, so a quit asked for during a frame ends the run at the next call.
bool GameHost::step() {
    engine::Engine& e = engine::Engine::instance();
    if (e.quitRequested() || engine::Platform::application().quitRequested()) {
        stopReason_ = "the game quit";
        return false;
    }
    // A limit of 0 or less means none. The tolerance absorbs rounding in summed frame times: with
    // a limit of 10, a time of 9.9999995 ends the run instead of allowing one more frame.
    if (options_.maxSeconds > 0 && now() >= options_.maxSeconds - 1e-6) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "the run reached its limit of %g s", options_.maxSeconds);
        stopReason_ = buf;
        return false;
    }
    if (options_.speed > 0) {
        // Paced: one frame every 1/speed real seconds.
        const auto period = static_cast<std::int64_t>(1e9 / options_.speed);
        const std::int64_t wait = nextFrameNanos_ - monotonicNanos();
        if (wait > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
        // The due time moves on by one period but is never left more than one period behind the
        // clock. After a stall of half a second at speed 60 the game catches up a frame or two,
        // not thirty.
        nextFrameNanos_ = std::max(nextFrameNanos_ + period, monotonicNanos() - period);
    }
    // Headless runs against a server wait for the answers on their way, so a frame sees the
    // same answers however busy the machine is (the window plays on).
    if (!remote_.url.empty() && !(display_ && display_->windowed)) {
        // Until a manager exists there is no client to wait for.
        if (GameManager* gm = existingManager()) gm->client().settle(std::chrono::seconds(10));
    }
    // Only a window without a set speed follows the wall clock. Other runs use the plain step,
    // paced by the sleep above or, without a speed, as fast as the machine allows.
    if (display_ && display_->windowed && options_.speed <= 0)
        e.stepRealtime();
    else
        e.step();
    return true;
}

engine::GameObject* GameHost::find(std::string_view path) {
    // A segment "#N" stands for the N-th child (from 0) of the object before it: for list
    // entries named by something a script cannot know, such as an account id.
    const std::size_t hash = path.find("/#");
    if (hash == std::string_view::npos) return engine::findObject(path, true);
    // For "List/#2/Name" this finds List and leaves "#2/Name": the loop then takes List's third
    // child and looks for Name under it. A segment that finds nothing leaves g null, which ends
    // the loop and is the answer.
    engine::GameObject* g = engine::findObject(path.substr(0, hash), true);
    std::string_view rest = path.substr(hash + 1);
    while (g != nullptr && !rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view seg = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (!seg.empty() && seg.front() == '#') {
            std::size_t n = 0;
            const auto r = std::from_chars(seg.data() + 1, seg.data() + seg.size(), n);
            const auto children = g->children();
            // A "#" without a number or with an index past the end gives null: with three
            // children, "#2" is the last that works.
            if (r.ec != std::errc() || n >= children.size()) return nullptr;
            g = children[n];
        } else {
            g = g->find(seg);
        }
    }
    return g;
}

// Presses, runs a frame, releases and runs another, so the game sees press and release in separate
// frames. It first asks which object would take the touch, so a covered button is reported as a
// failure and the object on top of it is not pressed.
bool GameHost::tap(engine::GameObject& target, std::string* why) {
    // The centre of its hit area, else of what it shows (a hit area may sit on a child).
    std::optional<engine::Vec2> point = engine::UIAutomation::hitPoint(target);
    const engine::Vec2 screen = point ? *point : engine::UICamera::toScreen(centreOf(target));
    engine::GameObject* hit = engine::UICamera::raycast(screen);
    if (!hit) {
        *why = "nothing takes a touch at its centre";
        return false;
    }
    // A hit on something inside the target counts as a hit on the target; a hit on its parent or
    // on a neighbour does not.
    if (hit != &target && !hit->isChildOf(target)) {
        *why = "'" + describe(*hit) + "' takes the touch at its centre";
        return false;
    }
    engine::Ref<engine::GameObject> keep(&target);
    engine::Input::pointerDown(0, screen);
    if (!step()) {
        *why = stopReason_;
        return false;
    }
    engine::Input::pointerUp(0, screen);
    if (!step()) {
        *why = stopReason_;
        return false;
    }
    return true;
}

// Unlike tap() and drag() this runs no frame, so the caller has to step on.
void GameHost::back() {
    engine::Input::backKey();
}

// Sets the value on the input component directly, with no touch or key presses and no frame run.
// The component must sit on the target itself; children are not searched, as they are in
// labelText().
bool GameHost::type(engine::GameObject& target, const std::string& text, std::string* why) {
    auto* input = target.getComponent<engine::UIInput>();
    if (!input) {
        *why = "it is no text input";
        return false;
    }
    input->setValue(text);
    return true;
}

bool GameHost::loadScene(const std::string& name, std::string* why) {
    // Checked first so that a misspelt name fails the script line with a reason. The load then
    // goes through the manager, not straight to engine::Scenes as in open().
    if (!engine::Scenes::hasScene(name)) {
        *why = "no scene '" + name + "'";
        return false;
    }
    GameManager::LoadScene(name);
    return true;
}

// Takes ten frames: one for the press, eight for the moves and one for the release. Unlike tap()
// it does not check which object would take the touch, and it has no fallback when the target
// lacks a hit area.
bool GameHost::drag(engine::GameObject& target, double dx, double dy, std::string* why) {
    std::optional<engine::Vec2> point = engine::UIAutomation::hitPoint(target);
    if (!point) {
        *why = "it has no hit area to press";
        return false;
    }
    const engine::Vec2 from = *point;
    const engine::Vec2 to{from.x + static_cast<float>(dx), from.y + static_cast<float>(dy)};
    constexpr int kSteps = 8;
    engine::Input::pointerDown(0, from);
    if (!step()) {
        *why = stopReason_;
        return false;
    }
    for (int i = 1; i <= kSteps; ++i) {
        // t runs from 1/8 to 1, so a dx of 80 moves the finger 10 per frame. The last move already
        // reaches the end point, so the release adds no jump.
        const float t = static_cast<float>(i) / kSteps;
        engine::Input::pointerMove(0, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        if (!step()) {
            *why = stopReason_;
            return false;
        }
    }
    engine::Input::pointerUp(0, to);
    if (!step()) {
        *why = stopReason_;
        return false;
    }
    return true;
}

bool GameHost::labelText(engine::GameObject& target, std::string* text, std::string* why) {
    auto* label = target.getComponent<engine::UILabel>();
    // A label on the target itself wins over one on its children.
    if (!label) label = target.getComponentInChildren<engine::UILabel>(true);
    if (!label) {
        *why = "no label";
        return false;
    }
    *text = label->text();
    return true;
}

namespace {

// A field of what the store holds for the player of `customId`, read from the local Service or
// over the network from the server (both answer the same requests).
template <typename Store>
bool readStored(Store& service, const std::string& customId, const std::string& key,
                const std::string& field, std::string* value, std::string* why) {
    // The login gives the session ticket that the requests below need.
    auto login = service.loginWithCustomId(customId, false);
    if (!login.ok()) {
        *why = "the player's account cannot be read";
        return false;
    }
    const std::string& ticket = login.value().sessionTicket;
    if (key == "currencies") {
        auto inv = service.getInventory(ticket);
        // After a failed request the iterator is only a placeholder; the next test looks at ok()
        // first and so never compares it.
        auto it = inv.ok() ? inv.value().virtualCurrency.find(field)
                           : std::map<std::string, std::int32_t>::const_iterator{};
        if (!inv.ok() || it == inv.value().virtualCurrency.end()) {
            *why = "no currency " + field;
            return false;
        }
        *value = std::to_string(it->second);
        return true;
    }
    if (key == "statistics") {
        // The player's own value of a board statistic ("pvp", "stat", ...), 0 when unset.
        backend::LeaderboardAroundPlayerRequest board;
        board.statisticName = field;
        board.maxResultsCount = 1;
        auto r = service.getLeaderboardAroundPlayer(ticket, board);
        if (!r.ok() || r.value().entries.empty()) {
            *why = "no statistic " + field;
            return false;
        }
        *value = std::to_string(r.value().entries.front().statValue);
        return true;
    }
    nlohmann::json node;
    std::string source;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (key == "friends" || key.rfind("friends@", 0) == 0) {
        // The backend friend list of the player, or of the player of the custom id after "@":
        // {"count": N, "names": [display names in list order]}.
        std::string listTicket = ticket;
        if (key != "friends") {
            // The prefix "friends@" has eight characters, so "friends@p7" leaves "p7".
            auto other = service.loginWithCustomId(key.substr(8), false);
            if (!other.ok()) {
                *why = "no player with custom id " + key.substr(8);
                return false;
            }
            listTicket = other.value().sessionTicket;
        }
        auto list = service.getFriends(listTicket, backend::ProfileOptions{});
        if (!list.ok()) {
            *why = "the friend list cannot be read";
            return false;
        }
        node = nlohmann::json::object();
        node["count"] = list.value().friends.size();
        node["names"] = nlohmann::json::array();
        // A friend without a display name adds an empty string, so names has as many entries as
        // count says.
        for (const auto& f : list.value().friends)
            node["names"].push_back(f.titleDisplayName.value_or(""));
        source = node.dump();
    } else {
        backend::GetUserDataRequest req;
        req.keys = {key};
        auto data = service.getUserData(ticket, req);
        auto rec = data.ok() ? data.value().data.find(key)
                             : std::map<std::string, backend::UserDataRecord>::const_iterator{};
        if (!data.ok() || rec == data.value().data.end()) {
            *why = "nothing is stored under " + key;
            return false;
        }
        source = rec->second.value;
        // The last argument turns exceptions off. Text that is not JSON gives a discarded value,
        // neither object nor array, so the walk below ends in "no field".
        node = nlohmann::json::parse(source, nullptr, false);
    }
    std::size_t from = 0;
    // Follows the dotted path part by part: "items.1.id" takes the member items, its second
    // element, then that element's id. The test is <= so that a path ending in a dot still has its
    // empty last part looked up.
    while (from <= field.size()) {
        const std::size_t dot = field.find('.', from);
        const std::string part =
            field.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
        if (node.is_object() && node.contains(part)) {
            // Replacing a node with its own child works because the JSON library's assignment
            // takes its argument by value: the child is copied before the old node is freed.
            node = node[part];
        } else if (node.is_array() && !part.empty() &&
                   part.find_first_not_of("0123456789") == std::string::npos &&
                   std::stoul(part) < node.size()) {
            // Reached only for a part made of digits with an index below the array's size.
            node = node[std::stoul(part)];
        } else {
            *why = "no field " + field + " in " + source;
            return false;
        }
        if (dot == std::string::npos) break;
        from = dot + 1;
    }
    *value = node.is_string() ? node.get<std::string>() : node.dump();
    return true;
}

}  // namespace

// Reads what has reached the backend, which can differ from dump() while the game holds changes it
// has not stored. A string comes back without quotes, other values as JSON text.
bool GameHost::storedField(const std::string& key, const std::string& field, std::string* value,
                           std::string* why) {
    GameManager* gm = existingManager();
    if (!gm || gm->playerId.empty()) {
        *why = "no player is signed in";
        return false;
    }
    if (!remote_.url.empty()) {
        // A connection of its own for this one read, apart from the manager's client.
        backend::RemoteService server(remote_);
        return readStored(server, gm->playerId, key, field, value, why);
    }
    return readStored(gm->service(), gm->playerId, key, field, value, why);
}

// Needs a running manager but no signed-in player, and writes its fields as they are in memory at
// this moment. Keys must match exactly, capitals included: "QuestList" works, "questList" does
// not.
bool GameHost::dump(const std::string& key, std::string* json, std::string* why) {
    GameManager* gm = existingManager();
    if (!gm) {
        *why = "the game manager is not running";
        return false;
    }
    if (key == "lobbyData") {
        *json = RecordJson::write(gm->lobbyData);
    } else if (key == "userData") {
        *json = RecordJson::write(gm->userData);
    } else if (key == "QuestList") {
        *json = RecordJson::writeMap(gm->QuestList);
    } else if (key == "TreasureList") {
        *json = RecordJson::writeMap(gm->TreasureList);
    } else if (key == "robotList") {
        *json = RecordJson::writeMap(gm->robotList);
    } else if (key == "pilotList") {
        *json = RecordJson::writeMap(gm->pilotList);
    } else if (key == "towerList") {
        *json = RecordJson::writeMap(gm->towerList);
    } else if (key == "invenList") {
        *json = RecordJson::writeMap(gm->invenList);
    } else if (key == "phonekey") {
        *json = RecordJson::writeString(gm->phonekey);
    } else {
        *why = "not a record key";
        return false;
    }
    return true;
}

// Saves first, so that the file read back holds the current values.
std::string GameHost::prefs() {
    engine::Prefs::save();
    std::ifstream in(engine::Prefs::filePath(), std::ios::binary);
    if (!in) return "{}";
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // A missing file, an empty one and one with only line ends all read as an empty JSON object.
    return text.empty() ? "{}" : text;
}

bool GameHost::screenshot(const std::string& file, std::string* why) {
    // Holds before open() and after close() too, since the display exists only between them.
    if (!display_ || !display_->screen.isOpen()) {
        *why = "there is no screen to take it from";
        return false;
    }
    // A window already shows the last frame; the off-screen frame is drawn now.
    if (!display_->windowed) display_->screen.render();
    if (!display_->screen.screenshot(file)) {
        *why = "cannot write " + file;
        return false;
    }
    return true;
}

// Puts a copy of the template under the UI camera's object, with a name that a script can then
// look up.
bool GameHost::openTemplate(const std::string& path, const std::string& name, std::string* why) {
    engine::UICamera* cam = engine::UICamera::main();
    if (cam == nullptr) {
        *why = "there is no UI camera";
        return false;
    }
    if (!engine::Templates::has(path)) {
        *why = "no template " + path;
        return false;
    }
    engine::GameObject* obj = engine::instantiate(path, &cam->gameObject());
    if (obj == nullptr) {
        *why = "the template did not build";
        return false;
    }
    obj->setName(name);
    // Sets scale and position relative to the camera's object, in place of what the template's
    // root came with.
    obj->transform().setLocalScale(1.0f);
    obj->transform().setLocalPosition({});
    return true;
}

// Moves the server's clock by request when the run uses a server, else the local test clock. Given
// setTo, the local clock ignores seconds.
bool GameHost::moveClock(double seconds, std::optional<std::int64_t> setTo, std::string* why) {
    if (!remote_.url.empty()) {
        backend::RemoteService server(remote_);
        auto moved = server.moveClock(seconds, setTo);
        if (!moved.ok()) {
            *why = "the server's clock did not move: " + moved.error().message;
            return false;
        }
        return true;
    }
    if (!clock_) {
        *why = "the run has no test clock (start it with --server-clock)";
        return false;
    }
    // A set time replaces earlier shifts. The running time is taken off because TestClock::now()
    // adds it again: with a start of 1000 and 5 seconds run, setting 2000 stores 995, and now()
    // gives 1000 + 995 + 5 = 2000.
    if (setTo) {
        clock_->movedSeconds = static_cast<double>(*setTo - clock_->startSeconds) -
                               engine::Engine::instance().realtimeSeconds();
    } else {
        // Moves add up: 60 and then 30 put the clock 90 seconds ahead.
        clock_->movedSeconds += seconds;
    }
    return true;
}

// Writes the text as it is, percent signs included, and flushes after each line so that a program
// reading the output through a pipe gets it at once.
void GameHost::print(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace app
