// The start-up benchmark: how much later than a bare Qt program the board's windows show their
// first pixels, and how much more memory it takes. Run by hand:
//
//   build/bin/bench_startup [--runs N] [--settle MS] [--board PATH] [--bare PATH] [--compare PATH]
//
// It starts an Xvfb of its own, then, N times in turn, the board (build/bin/miratos), the bare
// program with one 548x286 label (startup_bare) and the same with a second window
// (startup_bare --two), each alone on the server. An X client of its own watches the root window:
// each top-level window gets a DAMAGE object when it is created, so the first drawing into it (the
// first painted pixels, as the X server sees them) is reported; the time from starting the program
// to that report is the window's time. "first" is the first window painted, "both" the second.
// The top-level windows are redirected off screen (Composite, manual), each keeping its own
// picture, and the screen is black (-br). The server itself fills a window's picture when it maps
// or resizes it (black, from the screen), which DAMAGE reports too; so a damage counts as the first
// painted pixels only once the window's picture is no longer of one colour.
// After the last window a program is left to settle, then ended; its peak memory is the child's
// maximum resident set (wait4). A first round warms the caches and is not counted.
//
// It prints each program's medians, and the median and range of the per-round ratios board/bare
// (first window against the one-window program, both windows against the two-window program), and
// the ratio of the median peak memories. --compare adds another build of the board to the turns
// (the same figures for it), to measure a change against the program before it. Each board runs as
// a copy in a temporary folder with its settings files: the board saves its settings at its end,
// and the build's own stay untouched.

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void die(const std::string &what)
{
    std::fprintf(stderr, "bench_startup: %s\n", what.c_str());
    std::exit(1);
}

struct Program {
    std::string label;
    std::vector<std::string> argv;
    int windows; // top-level windows it shows
};

struct Sample {
    double first = 0; // ms from the start to the first window's first pixels
    double both = 0;  // ... to the second window's (0 for a one-window program)
    double peakMb = 0;
};

// The X server, started with -displayfd so that it picks a free display and says which.
class Server {
public:
    Server()
    {
        int fds[2];
        if (pipe(fds) != 0)
            die("pipe");
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb",         "-displayfd", fd,    "-screen",  "0",
                                         "1600x1200x24", "-nolisten",  "tcp", "-noreset", "-br"};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0)
            die("cannot start Xvfb (scripts/setup.sh installs it)");
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            die("Xvfb did not say its display");
        m_display = ":" + number;
    }
    ~Server()
    {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;
    const std::string &display() const { return m_display; }

private:
    pid_t m_pid = 0;
    std::string m_display;
};

// The watcher: a connection that sees every top-level window created and its first drawing.
class Watcher {
public:
    explicit Watcher(const std::string &display)
    {
        m_c = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_c))
            die("cannot connect to " + display);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        const xcb_query_extension_reply_t *ext = xcb_get_extension_data(m_c, &xcb_damage_id);
        if (!ext || !ext->present)
            die("the X server has no DAMAGE extension");
        m_damageEvent = ext->first_event + XCB_DAMAGE_NOTIFY;
        xcb_damage_query_version_reply_t *version = xcb_damage_query_version_reply(
            m_c, xcb_damage_query_version(m_c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr);
        if (!version)
            die("DAMAGE does not answer");
        std::free(version);
        const xcb_query_extension_reply_t *composite = xcb_get_extension_data(m_c, &xcb_composite_id);
        if (!composite || !composite->present)
            die("the X server has no Composite extension");
        std::free(xcb_composite_query_version_reply(
            m_c, xcb_composite_query_version(m_c, XCB_COMPOSITE_MAJOR_VERSION, XCB_COMPOSITE_MINOR_VERSION),
            nullptr));
        xcb_composite_redirect_subwindows(m_c, m_root, XCB_COMPOSITE_REDIRECT_MANUAL);
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        sync();
    }
    ~Watcher() { xcb_disconnect(m_c); }
    Watcher(const Watcher &) = delete;
    Watcher &operator=(const Watcher &) = delete;

    // Runs one program until it has painted its windows and settled; ends it.
    std::optional<Sample> run(const Program &program, const std::string &display, int settleMs)
    {
        m_windows.clear();
        std::vector<std::string> env = {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "SDL_AUDIODRIVER=dummy"};
        for (char **e = environ; *e; ++e) {
            const std::string s = *e;
            if (s.rfind("DISPLAY=", 0) != 0 && s.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
                s.rfind("SDL_AUDIODRIVER=", 0) != 0 && s.rfind("WAYLAND_DISPLAY=", 0) != 0)
                env.push_back(s);
        }
        std::vector<char *> envp, argv;
        for (std::string &s : env)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = program.argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

        pid_t pid = 0;
        const Clock::time_point start = Clock::now();
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            die("cannot start " + program.argv[0]);
        posix_spawn_file_actions_destroy(&actions);

        std::optional<Sample> sample;
        std::optional<Clock::time_point> painted;
        bool exited = false;
        int status = 0;
        rusage usage{};
        while (true) {
            handleEvents(start);
            const std::vector<double> times = paintTimes();
            if (!painted && static_cast<int>(times.size()) >= program.windows) {
                painted = Clock::now();
                Sample s;
                s.first = times[0];
                s.both = program.windows >= 2 ? times[1] : 0;
                sample = s;
            }
            if (painted && msSince(*painted) >= settleMs)
                break;
            if (wait4(pid, &status, WNOHANG, &usage) == pid) {
                exited = true;
                std::fprintf(stderr, "bench_startup: %s ended before it had painted\n",
                             program.label.c_str());
                sample.reset();
                break;
            }
            if (msSince(start) > 30000) {
                std::fprintf(stderr, "bench_startup: %s painted %zu of %d windows in 30 s\n",
                             program.label.c_str(), times.size(), program.windows);
                sample.reset();
                break;
            }
            pollfd p{xcb_get_file_descriptor(m_c), POLLIN, 0};
            poll(&p, 1, 5);
        }
        if (!exited) {
            kill(pid, SIGTERM);
            while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
            }
        }
        if (sample)
            sample->peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
        // Let the server tell the destruction of the program's windows before the next one starts.
        sync();
        handleEvents(start);
        return sample;
    }

private:
    struct Window {
        xcb_damage_damage_t damage = 0;
        bool mapped = false;
        std::optional<double> firstPaint;
    };

    // Whether the window's picture holds more than one colour.
    bool painted(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
        if (!geometry)
            return false;
        const uint16_t width = geometry->width;
        const uint16_t height = geometry->height;
        std::free(geometry);
        xcb_get_image_reply_t *image = xcb_get_image_reply(
            m_c, xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u), nullptr);
        if (!image)
            return false;
        const uint8_t *data = xcb_get_image_data(image);
        const int length = xcb_get_image_data_length(image);
        bool varied = false;
        // 32 bits a pixel at depth 24; the unused byte is left out.
        for (int i = 4; i + 3 < length && !varied; i += 4)
            varied = std::memcmp(data + i, data, 3) != 0;
        std::free(image);
        return varied;
    }

    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    void handleEvents(Clock::time_point start)
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto *e = reinterpret_cast<xcb_create_notify_event_t *>(event);
                if (e->parent == m_root) {
                    Window &w = m_windows[e->window];
                    w = Window{};
                    // Made before the window can be mapped and drawn into: its first drawing is
                    // reported. An input-only window refuses it (an error, ignored below).
                    w.damage = xcb_generate_id(m_c);
                    xcb_damage_create(m_c, w.damage, e->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    xcb_flush(m_c);
                }
            } else if (type == XCB_MAP_NOTIFY) {
                const auto *e = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (auto it = m_windows.find(e->window); it != m_windows.end())
                    it->second.mapped = true;
            } else if (type == XCB_DESTROY_NOTIFY) {
                const auto *e = reinterpret_cast<xcb_destroy_notify_event_t *>(event);
                m_windows.erase(e->window);
            } else if (type == m_damageEvent) {
                const auto *e = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                if (auto it = m_windows.find(e->drawable); it != m_windows.end() && !it->second.firstPaint) {
                    const double now = msSince(start);
                    // Emptied first, so that a drawing after the look is reported again.
                    xcb_damage_subtract(m_c, it->second.damage, XCB_NONE, XCB_NONE);
                    if (it->second.mapped && painted(e->drawable))
                        it->second.firstPaint = now;
                }
            }
            std::free(event);
        }
    }

    // The first-paint times of the mapped windows, earliest first.
    std::vector<double> paintTimes() const
    {
        std::vector<double> times;
        for (const auto &[id, w] : m_windows)
            if (w.mapped && w.firstPaint)
                times.push_back(*w.firstPaint);
        std::sort(times.begin(), times.end());
        return times;
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    uint8_t m_damageEvent = 0;
    std::map<xcb_window_t, Window> m_windows;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Stats {
    double median, min, max;
};

Stats stats(const std::vector<double> &v)
{
    return {median(v), *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())};
}

std::vector<double> field(const std::vector<Sample> &samples, double Sample::*member)
{
    std::vector<double> v;
    for (const Sample &s : samples)
        v.push_back(s.*member);
    return v;
}

std::vector<double> ratios(const std::vector<Sample> &a, const std::vector<Sample> &b, double Sample::*member)
{
    std::vector<double> v;
    for (size_t i = 0; i < a.size(); ++i)
        v.push_back(a[i].*member / (b[i].*member));
    return v;
}

void printRatios(const char *label, const std::vector<Sample> &board, const std::vector<Sample> &bare,
                 const std::vector<Sample> &bare2)
{
    const Stats first = stats(ratios(board, bare, &Sample::first));
    const Stats both = stats(ratios(board, bare2, &Sample::both));
    const double memory = median(field(board, &Sample::peakMb)) / median(field(bare, &Sample::peakMb));
    std::printf("%-8s first window /bare : median %.2fx (range %.2f..%.2f)\n", label, first.median, first.min,
                first.max);
    std::printf("%-8s both windows /bare2: median %.2fx (range %.2f..%.2f)\n", label, both.median, both.min,
                both.max);
    std::printf("%-8s peak memory  /bare : %.2fx\n", label, memory);
}

// A copy of a board in a folder of its own, with the settings files beside it: the board saves its
// settings when it is ended, and the original's (window places on this Xvfb's screen) stay as they
// were. Removed with the object.
class BoardCopy {
public:
    explicit BoardCopy(const std::string &program)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench_startup-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            die("cannot make a folder for a copy of " + program);
        m_folder = pattern;
        const std::filesystem::path original(program);
        std::error_code error;
        m_program = m_folder / original.filename();
        std::filesystem::copy_file(original, m_program, error);
        if (error)
            die("cannot copy " + program + ": " + error.message());
        for (const char *suffix : {".in4", ".in4x"}) {
            std::filesystem::path settings = original;
            settings += suffix;
            if (std::filesystem::is_regular_file(settings))
                std::filesystem::copy_file(settings, m_folder / settings.filename(), error);
        }
    }
    ~BoardCopy()
    {
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
    BoardCopy(const BoardCopy &) = delete;
    BoardCopy &operator=(const BoardCopy &) = delete;

    std::string program() const { return m_program.string(); }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_program;
};

} // namespace

int main(int argc, char *argv[])
{
    int runs = 21;
    int settleMs = 500;
    std::string board = MIRATOS_BIN_DIR "/miratos";
    std::string bare = MIRATOS_BIN_DIR "/startup_bare";
    std::string other;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--settle" && i + 1 < argc)
            settleMs = std::max(0, std::atoi(argv[++i]));
        else if (a == "--board" && i + 1 < argc)
            board = argv[++i];
        else if (a == "--bare" && i + 1 < argc)
            bare = argv[++i];
        else if (a == "--compare" && i + 1 < argc)
            other = argv[++i];
        else {
            std::fprintf(stderr, "usage: bench_startup [--runs N] [--settle MS] [--board PATH] [--bare PATH] "
                                 "[--compare OTHER_BOARD]\n");
            return 2;
        }
    }
    const BoardCopy boardCopy(board);
    std::optional<BoardCopy> otherCopy;
    if (!other.empty())
        otherCopy.emplace(other);
    std::vector<Program> programs = {
        {"board", {boardCopy.program()}, 2},
        {"bare", {bare}, 1},
        {"bare2", {bare, "--two"}, 2},
    };
    if (otherCopy)
        programs.push_back({"compare", {otherCopy->program()}, 2});
    const int n = static_cast<int>(programs.size());
    Server server;
    Watcher watcher(server.display());
    std::vector<std::vector<Sample>> samples(programs.size());
    for (int round = 0; round <= runs; ++round) {
        for (int k = 0; k < n; ++k) {
            // The order turns each round, so that none always runs after the same one.
            const int p = (k + round) % n;
            std::optional<Sample> s = watcher.run(programs[p], server.display(), settleMs);
            if (!s)
                return 1;
            if (round > 0)
                samples[p].push_back(*s);
        }
    }

    std::printf("start-up under Xvfb, %d rounds of the programs below in turn (settle %d ms)\n", runs,
                settleMs);
    std::printf("%-8s %28s %28s %14s\n", "", "first window ms (min..max)", "both windows ms (min..max)",
                "peak MB");
    for (int p = 0; p < n; ++p) {
        const Stats f = stats(field(samples[p], &Sample::first));
        const Stats b = stats(field(samples[p], &Sample::both));
        const Stats m = stats(field(samples[p], &Sample::peakMb));
        char firstText[64], bothText[64] = "-";
        std::snprintf(firstText, sizeof firstText, "%.1f (%.1f..%.1f)", f.median, f.min, f.max);
        if (programs[p].windows >= 2)
            std::snprintf(bothText, sizeof bothText, "%.1f (%.1f..%.1f)", b.median, b.min, b.max);
        std::printf("%-8s %28s %28s %14.1f\n", programs[p].label.c_str(), firstText, bothText, m.median);
    }
    printRatios("board", samples[0], samples[1], samples[2]);
    if (n > 3)
        printRatios("compare", samples[3], samples[1], samples[2]);
    return 0;
}
