// A real window under Xvfb: the test starts an X server on a free display, runs the window
// program (this test binary again, told by RB_WINDOW_PROGRAM to play that part), waits until
// it draws, asks it to quit the way a desktop does (SIGTERM, which SDL turns into a quit
// event) and checks that it drew frames at the capped rate and ended cleanly.

#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/testing/world.h"
#include "engine/render/display.h"
#include "engine/render/fonts.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/camera.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"

// POSIX leaves this declaration to the program; spawn walks the array up to its closing null
// pointer.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using engine::GameObject;

// Works for sockets as well as plain files. Any failure of stat counts as absent.
bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// A file that is not there yet reads as an empty string, so the report can be polled before the
// window program has written it.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Tries the PATH directories in order and returns the full path of the first executable match,
// since execve in spawn does not search PATH itself. An empty result means none was found.
std::string findXvfb() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = dir + "/Xvfb";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Starts args[0], which must be a path, with this process's environment plus extraEnv, whose
// entries must read KEY=VALUE and win over inherited ones. Returns the child's pid for the caller
// to reap, or -1 when fork fails. A failed exec shows up later as exit code 127.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            bool quiet) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv(*e);
        bool replaced = false;
        for (const std::string& x : extraEnv) {
            // The comparison includes the equals sign: "DISPLAY=:91" compares 8 characters, so it
            // replaces an inherited DISPLAY but leaves a variable such as DISPLAY_NAME alone.
            if (kv.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) replaced = true;
        }
        if (!replaced) env.push_back(kv);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    // Both arrays point into the strings of args and env, so those must not change before the
    // exec. Each ends with the null pointer that execve needs.
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Descriptors 1 and 2 stay redirected across the exec, which silences the new program too.
        if (quiet) {
            std::FILE* devnull = std::fopen("/dev/null", "w");
            if (devnull) {
                ::dup2(fileno(devnull), 1);
                ::dup2(fileno(devnull), 2);
            }
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

// Waits for a child to end; -1 when it does not within the time.
int waitFor(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        // A signal death is folded into the exit code the way shells do it: SIGTERM gives 128 + 15
        // = 143. Once a code is returned the child is reaped and its pid must not be used again.
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// Owns one Xvfb process. pid_ is positive only while there is a child still to be stopped and
// reaped; display_ is meaningful once start has returned true.
class XServer {
  public:
    bool start(const std::string& xvfb) {
        for (int n = 91; n < 250; ++n) {
            const std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            // Either file marks the number as taken, even if the server that left it is gone.
            if (exists(sock) || exists(lock)) continue;
            pid_ = spawn(
                {xvfb, ":" + std::to_string(n), "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                {}, true);
            const auto end = Clock::now() + std::chrono::seconds(10);
            while (Clock::now() < end) {
                // The socket appearing is the sign that the server has come up; before that a
                // client would have nothing to connect to.
                if (exists(sock)) {
                    display_ = n;
                    return true;
                }
                int status = 0;
                // This call reaps the child, so pid_ is cleared at once: a later stop must not
                // signal a pid the system may have given to another process.
                if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                    pid_ = -1;  // lost the race for this number; try the next one
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            // Still positive only when ten seconds passed without a socket; the hung server is
            // ended before the next number is tried.
            if (pid_ > 0) stop();
        }
        return false;
    }
    void stop() {
        // Makes a second stop harmless, and keeps kill from ever getting -1, which would signal
        // every process the user may reach.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        if (waitFor(pid_, std::chrono::seconds(5)) < 0) {
            ::kill(pid_, SIGKILL);
            // SIGKILL cannot be ignored, but the child still has to be reaped.
            waitFor(pid_, std::chrono::seconds(5));
        }
        pid_ = -1;
    }
    // A failed ASSERT returns from the test early; the destructor ends the server on that path
    // too.
    ~XServer() { stop(); }
    int display() const { return display_; }

  private:
    pid_t pid_ = -1;
    int display_ = -1;
};

// ---- the window program ----------------------------------------------------------------------

// Runs only when RB_WINDOW_PROGRAM names a report file: opens a window with a small screen,
// draws frames at the engine's capped rate until asked to quit (at most 15 s), then writes
// what happened and a screenshot next to the report.
TEST(WindowProgram, Run) {
    const char* report = std::getenv("RB_WINDOW_PROGRAM");
    if (!report || !*report) GTEST_SKIP() << "started by WindowRun only";
    const std::string out(report);
    // SDL loads the X libraries itself and unloads them when the window closes; kept loaded,
    // what they leave behind at exit is reported under their own names (see tools/lsan.supp).
    for (const char* lib :
         {"libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXinerama.so.1", "libXi.so.6",
          "libXrandr.so.2", "libXss.so.1", "libXxf86vm.so.1", "libXfixes.so.3", "libXrender.so.1",
          "libGL.so.1", "libGLX.so.0", "libGLX_mesa.so.0", "libGLdispatch.so.0", "libglapi.so.0",
          "libEGL.so.1", "libdbus-1.so.3", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
        ::dlopen(lib, RTLD_NOW | RTLD_GLOBAL);
    }
    engine::testing::World world;
    GameObject& root = engine::UIRoot::create();
    GameObject& popup = GameObject::create("popup", root.find("Camera"));
    popup.addComponent<engine::UIPanel>().setDepth(3);
    popup.addComponent<engine::UISprite>("Common", "popup_bg").setSize(720, 480);
    GameObject& title = GameObject::create("title", &popup);
    title.transform().setLocalPosition({0, 160, 0});
    auto& label = title.addComponent<engine::UILabel>("[FFD700]로봇[-] 배틀");
    label.setSize(600, 60);
    label.setFontSize(40);
    label.setDepth(2);
    GameObject& robot = GameObject::create("robot", &popup);
    robot.transform().setLocalPosition({0, -120, 0});
    robot.addComponent<engine::SkeletonAnimation>("robot").state().setAnimation(0, "run", true);

    engine::render::Display display;
    if (!display.open(engine::render::DisplayMode::Windowed, 640, 360, "render window test")) {
        // WindowRun prints the report when this program ends early, so the reason reaches its
        // failure message.
        std::ofstream(out) << "open failed\n";
        FAIL() << "no window";
    }
    display.attach();
    engine::Engine& engine = engine::Engine::instance();
    engine.setTargetFrameRate(40);
    const auto start = Clock::now();
    bool announced = false;
    // The time limit ends the program by itself if the quit request never comes.
    while (!engine.quitRequested() && Clock::now() - start < std::chrono::seconds(15)) {
        engine.stepRealtime();
        // Five frames prove that drawing works; the flag keeps the report from being rewritten on
        // each later step.
        if (!announced && display.framesDrawn() >= 5) {
            std::ofstream(out) << "drawing\n";
            announced = true;
        }
    }
    // Taken before the screenshot, so that the time spent saving it does not lower the measured
    // frame rate.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const bool shot = display.screenshot(out + ".png");
    // Replaces the "drawing" line with pairs of a word and a number, the form WindowRun parses.
    // quit stays 0 when the loop ended through the time limit.
    std::ofstream(out) << "frames " << display.framesDrawn() << "\nseconds " << seconds << "\nquit "
                       << (engine.quitRequested() ? 1 : 0) << "\nshot " << (shot ? 1 : 0) << "\n";
    display.close();
    engine::render::FontLibrary::instance().closeAll();
}

// ---- the test ------------------------------------------------------------------------------

TEST(WindowRun, StartsDrawsAndQuitsOnRequest) {
    if (std::getenv("RB_WINDOW_PROGRAM")) GTEST_SKIP();
    const std::string xvfb = findXvfb();
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    XServer x;
    ASSERT_TRUE(x.start(xvfb)) << "Xvfb did not start";

    std::string dir = (std::filesystem::temp_directory_path() / "rb-window-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X characters in place, so dir holds the real
    // directory from here on.
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    const std::string report = dir + "/report.txt";
    // readlink adds no terminator; the zeroed buffer and the byte held back supply it.
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    std::vector<std::string> env = {"DISPLAY=:" + std::to_string(x.display()),
                                    "RB_WINDOW_PROGRAM=" + report, "SDL_VIDEODRIVER=x11",
                                    "SDL_AUDIODRIVER=dummy", "SDL_RENDER_DRIVER=software"};
    // Under the leak checker the window's system libraries need the project's suppressions.
    if (!std::getenv("LSAN_OPTIONS")) {
        env.push_back(std::string("LSAN_OPTIONS=suppressions=") + RB_SOURCE_DIR +
                      "/tools/lsan.supp");
    }
    // The filter limits the child to the one test that plays the window program.
    const pid_t program = spawn({self, "--gtest_filter=WindowProgram.Run"}, env, true);
    // Must hold before the kill below, for a failed fork gives -1.
    ASSERT_GT(program, 0);

    // Wait until it draws, then ask it to quit.
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end && readFile(report).find("drawing") == std::string::npos) {
        int status = 0;
        if (::waitpid(program, &status, WNOHANG) == program) {
            FAIL() << "the window program ended early: " << readFile(report);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(readFile(report).find("drawing"), std::string::npos) << "no frames drawn";
    // At 40 frames per second this adds about 20 frames to the five already drawn, enough for the
    // minimum of 10 checked below.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::kill(program, SIGTERM);
    // 0 needs a normal exit: had SIGTERM killed the program instead of becoming a quit event, this
    // would be 143, and a hang gives -1.
    const int code = waitFor(program, std::chrono::seconds(20));
    if (code < 0) ::kill(program, SIGKILL), waitFor(program, std::chrono::seconds(5));
    EXPECT_EQ(code, 0) << readFile(report);

    std::istringstream in(readFile(report));
    std::string key;
    double frames = 0, seconds = 0, quit = 0, shot = 0, v = 0;
    // Reading stops at the first word without a number. A report still saying "drawing" leaves all
    // values at 0, and the checks below fail.
    while (in >> key >> v) {
        if (key == "frames") frames = v;
        if (key == "seconds") seconds = v;
        if (key == "quit") quit = v;
        if (key == "shot") shot = v;
    }
    EXPECT_EQ(quit, 1) << "the quit request reached the engine";
    EXPECT_GE(frames, 10);
    // Guards the division in the next check.
    ASSERT_GT(seconds, 0);
    // The limit leaves a tenth above the cap of 40 for timing jitter.
    EXPECT_LE(frames / seconds, 44.0) << "frames are capped at 40 per second";
    EXPECT_EQ(shot, 1);
    SDL_Surface* img = IMG_Load((report + ".png").c_str());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->w, 640);
    EXPECT_EQ(img->h, 360);
    SDL_FreeSurface(img);
    // With an error code, a failed clean-up neither throws nor fails the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
