// Times a program from its start to the first frame each of its windows presents, beside a minimal SDL
// program, then measures the program's CPU time while it sits idle. Both report their first frames on stderr
// ("first frame: NAME", PSALMLANTERN_TRACE_FIRST_FRAME); the time counts from just before the process is
// spawned to the line's arrival. Run under one X screen (xvfb-run), with XDG_DATA_HOME at a support folder
// whose settings show the output window. Usage:
//   startupBench PROGRAM MINIMAL_PROGRAM [RUNS [IDLE_SECONDS]]
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    int stderrFd = -1;
    Clock::time_point start;
    std::string pending; // stderr not yet split into lines
};

bool Spawn(char const* program, Child& child)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    char* argv[] = { const_cast<char*>(program), nullptr };
    child.start = Clock::now();
    int const failed = posix_spawn(&child.pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (failed) {
        close(fds[0]);
        fprintf(stderr, "Error: cannot start %s: %s\n", program, strerror(failed));
        return false;
    }
    child.stderrFd = fds[0];
    return true;
}

// Waits for "first frame: NAME" for each of the names, up to the timeout; returns milliseconds by name (a
// name missing when its window never presented). Other stderr lines pass through, timed, for the reader.
std::map<std::string, double> WaitFirstFrames(Child& child, std::vector<std::string> const& names, int timeoutMs)
{
    std::map<std::string, double> seen;
    auto const deadline = child.start + std::chrono::milliseconds(timeoutMs);
    while (seen.size() < names.size() && child.stderrFd >= 0) {
        int const left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        if (left <= 0)
            break;
        pollfd p { child.stderrFd, POLLIN, 0 };
        if (poll(&p, 1, left) <= 0)
            continue;
        char buffer[4096];
        ssize_t const got = read(child.stderrFd, buffer, sizeof buffer);
        auto const now = Clock::now();
        if (got <= 0) {
            close(child.stderrFd);
            child.stderrFd = -1;
            break;
        }
        child.pending.append(buffer, size_t(got));
        size_t end;
        while ((end = child.pending.find('\n')) != std::string::npos) {
            std::string const line = child.pending.substr(0, end);
            child.pending.erase(0, end + 1);
            static char const prefix[] = "first frame: ";
            double const ms = std::chrono::duration<double, std::milli>(now - child.start).count();
            if (line.rfind(prefix, 0) == 0)
                seen.emplace(line.substr(sizeof prefix - 1), ms);
            else // with its arrival, to show where the start spends its time
                fprintf(stderr, "  | %7.1f ms  %s\n", ms, line.c_str());
        }
    }
    return seen;
}

// Asks the program to quit as a desktop would, then reaps it; a program that hangs is killed.
void Stop(Child& child)
{
    if (child.pid <= 0)
        return;
    kill(child.pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100; i++) {
        if (waitpid(child.pid, &status, WNOHANG) == child.pid) {
            child.pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (child.pid > 0) {
        fprintf(stderr, "  the program did not quit within 5 s of SIGTERM: killed\n");
        kill(child.pid, SIGKILL);
        waitpid(child.pid, &status, 0);
        child.pid = -1;
    }
    if (child.stderrFd >= 0)
        close(child.stderrFd);
    child.stderrFd = -1;
}

struct Summary {
    std::vector<double> values;
    double Median() const
    {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
    // With a peer, also the ratio of the two medians.
    void Print(char const* label, Summary const* peer = nullptr) const
    {
        if (values.empty()) {
            printf("  %-28s never presented\n", label);
            return;
        }
        auto const [low, high] = std::minmax_element(values.begin(), values.end());
        printf(
            "  %-28s median %7.1f ms  min %7.1f  max %7.1f  (%zu runs)", label, Median(), *low, *high, values.size());
        if (peer && peer->Median() > 0)
            printf("  %.2fx the minimal window", Median() / peer->Median());
        printf("\n");
    }
};

// utime + stime of a /proc stat line, in clock ticks; the name sits in parentheses and may hold spaces.
bool ReadTicks(std::string const& path, std::string& name, unsigned long long& ticks)
{
    std::ifstream in(path);
    std::string text;
    if (!std::getline(in, text))
        return false;
    size_t const open = text.find('(');
    size_t const close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos)
        return false;
    name = text.substr(open + 1, close - open - 1);
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i < 14 && rest >> field; i++) { }
    unsigned long long utime = 0, stime = 0;
    if (!(rest >> utime >> stime))
        return false;
    ticks = utime + stime;
    return true;
}

std::map<std::string, std::pair<std::string, unsigned long long>> ThreadTicks(pid_t pid)
{
    std::map<std::string, std::pair<std::string, unsigned long long>> threads;
    std::string const folder = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return threads;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::string name;
        unsigned long long ticks = 0;
        if (ReadTicks(folder + "/" + entry->d_name + "/stat", name, ticks))
            threads[entry->d_name] = { name, ticks };
    }
    closedir(dir);
    return threads;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "Usage: %s PROGRAM MINIMAL_PROGRAM [RUNS [IDLE_SECONDS]]\n", argv[0]);
        return 2;
    }
    char const* program = argv[1];
    char const* minimal = argv[2];
    int const runs = argc > 3 ? std::max(1, atoi(argv[3])) : 10;
    int const idleSeconds = argc > 4 ? std::max(1, atoi(argv[4])) : 30;
    setenv("PSALMLANTERN_TRACE_FIRST_FRAME", "1", 1);
    // The figures interleave with the programs' own stderr lines in the order they happened.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    signal(SIGPIPE, SIG_IGN);

    printf("Start to first presented frame (goal: under 300 ms)\n");
    Summary operatorFrame, outputFrame, minimalFrame;
    bool firstStartShown = false;
    // The two programs take turns, so that a change in the machine's load weighs on both alike.
    for (int i = 0; i < runs; i++) {
        Child minimalChild;
        if (!Spawn(minimal, minimalChild))
            return 1;
        auto const minimalFrames = WaitFirstFrames(minimalChild, { "minimal" }, 10000);
        if (minimalFrames.count("minimal"))
            minimalFrame.values.push_back(minimalFrames.at("minimal"));
        Stop(minimalChild);

        Child child;
        if (!Spawn(program, child))
            return 1;
        auto const frames = WaitFirstFrames(child, { "operator", "output" }, 10000);
        // The first start of a run may create the database and fill caches: shown on its own.
        if (!firstStartShown) {
            firstStartShown = true;
            printf("  first run: operator %s, output %s\n",
                frames.count("operator") ? std::to_string(frames.at("operator")).c_str() : "none",
                frames.count("output") ? std::to_string(frames.at("output")).c_str() : "none");
        }
        if (frames.count("operator"))
            operatorFrame.values.push_back(frames.at("operator"));
        if (frames.count("output"))
            outputFrame.values.push_back(frames.at("output"));
        Stop(child);
    }
    minimalFrame.Print("minimal SDL window");
    operatorFrame.Print("operator window", &minimalFrame);
    outputFrame.Print("output window", &minimalFrame);

    printf("Idle CPU over %d s, nothing animating (goal: about 0)\n", idleSeconds);
    Child child;
    if (!Spawn(program, child))
        return 1;
    (void)WaitFirstFrames(child, { "operator", "output" }, 10000);
    // The start's own work (fades in, first layouts) settles before the quiet is measured.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    auto const before = ThreadTicks(child.pid);
    auto const from = Clock::now();
    // Keep the pipe drained so that a program tracing to stderr is never blocked by the measurement.
    (void)WaitFirstFrames(child, { "never" },
        int(std::chrono::duration_cast<std::chrono::milliseconds>(
            from - child.start + std::chrono::seconds(idleSeconds))
                .count()));
    auto const after = ThreadTicks(child.pid);
    double const wall = std::chrono::duration<double>(Clock::now() - from).count();
    double const tick = double(sysconf(_SC_CLK_TCK));
    unsigned long long total = 0;
    std::vector<std::pair<unsigned long long, std::string>> spent;
    for (auto const& [tid, thread] : after) {
        auto const was = before.find(tid);
        unsigned long long const delta = thread.second - (was == before.end() ? 0 : was->second.second);
        total += delta;
        if (delta > 0)
            spent.emplace_back(delta, thread.first + " (" + tid + ")");
    }
    // A thread that ended during the measure is missing from `after`, so its time is not counted.
    Stop(child);
    printf("  process: %.3f s CPU in %.1f s (%.2f%% of one core), %zu threads\n", double(total) / tick, wall,
        100.0 * double(total) / tick / wall, after.size());
    std::sort(spent.rbegin(), spent.rend());
    for (auto const& [ticks, thread] : spent)
        printf("    %-32s %.3f s\n", thread.c_str(), double(ticks) / tick);
    return 0;
}
