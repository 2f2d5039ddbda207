#include "platform/desktopPrograms.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// A chosen path is at most PATH_MAX; anything longer is no answer of zenity's.
constexpr size_t s_outputLimit = 64 * 1024;

// The spawn settings, freed on every way out.
class SpawnSettings {
public:
    // Standard input and error from and to /dev/null, standard output to outputFd (or /dev/null when -1), every
    // other descriptor closed; SIGPIPE back to its default (ours ignores it) and no signal blocked.
    explicit SpawnSettings(int outputFd)
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (outputFd >= 0)
            posix_spawn_file_actions_adddup2(&m_actions, outputFd, STDOUT_FILENO);
        else
            posix_spawn_file_actions_addopen(&m_actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&m_actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1);
        posix_spawnattr_init(&m_attributes);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&m_attributes, &signals);
        sigaddset(&signals, SIGPIPE);
        posix_spawnattr_setsigdefault(&m_attributes, &signals);
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSettings()
    {
        posix_spawnattr_destroy(&m_attributes);
        posix_spawn_file_actions_destroy(&m_actions);
    }
    SpawnSettings(SpawnSettings const&) = delete;
    SpawnSettings& operator=(SpawnSettings const&) = delete;

    posix_spawn_file_actions_t const* Actions() const { return &m_actions; }
    posix_spawnattr_t const* Attributes() const { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

// The process id, or -1 when the program could not be started.
pid_t StartProgram(std::vector<std::string> arguments, int outputFd)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    SpawnSettings settings(outputFd);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], settings.Actions(), settings.Attributes(), argv.data(), environ) != 0)
        return -1;
    return pid;
}

// The child's wait status; -1 when it cannot be had.
int WaitProgram(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

// Everything the descriptor gives up to its end, kept up to the limit; read to the end either way, so the
// child is never left blocked on a full pipe.
std::string ReadToEnd(int fd)
{
    std::string output;
    char buffer[4096];
    while (true) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return output;
        if (output.size() < s_outputLimit)
            output.append(buffer, static_cast<size_t>(n));
    }
}

// The chooser running now, for EndRunningChooser; -1 when none.
std::atomic<pid_t> s_chooser { -1 };

// Runs the program to its end and gives its standard output; false when it did not start or did not exit 0.
// The program is the running chooser meanwhile.
bool RunForOutput(std::vector<std::string> arguments, std::string& output)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    pid_t const pid = StartProgram(std::move(arguments), pipeFds[1]);
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return false;
    }
    s_chooser = pid;
    output = ReadToEnd(pipeFds[0]);
    close(pipeFds[0]);
    int const status = WaitProgram(pid);
    s_chooser = -1;
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ZenityFilter(ClsList<ClsString> const& extensions)
{
    std::string names;
    std::string patterns;
    // Appended piece by piece: g++ 12 reports a false overlap (-Wrestrict) for a literal added to a string
    // temporary at -O3.
    for (ClsString const& extension : extensions) {
        if (!names.empty()) {
            names += ' ';
            patterns += ' ';
        }
        names.append(static_cast<char const*>(extension));
        patterns.append("*.").append(static_cast<char const*>(extension.Lower()));
        patterns.append(" *.").append(static_cast<char const*>(extension.Upper()));
    }
    std::string filter = "--file-filter=";
    return filter.append(names).append(" | ").append(patterns);
}

bool RunZenityChooser(
    ClsList<ClsString> const& extensions, std::vector<std::string> const& options, std::string& output)
{
    std::vector<std::string> arguments { "zenity", "--file-selection" };
    arguments.insert(arguments.end(), options.begin(), options.end());
    if (!extensions.IsEmpty())
        arguments.push_back(ZenityFilter(extensions));
    return RunForOutput(std::move(arguments), output);
}

} // namespace

bool ChooseFilesWithZenity(ClsList<ClsString> const& extensions, ClsList<ClsString>& paths)
{
    std::string output;
    // A newline cannot be typed into a file name in the chooser, so it separates the names safely.
    if (!RunZenityChooser(extensions, { "--multiple", "--separator=\n" }, output) || output.size() >= s_outputLimit)
        return false;
    bool chose = false;
    for (size_t start = 0; start < output.size();) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        if (end > start) {
            paths.AddTail(output.substr(start, end - start).c_str());
            chose = true;
        }
        start = end + 1;
    }
    return chose;
}

void EndRunningChooser()
{
    pid_t const pid = s_chooser;
    if (pid > 0)
        kill(pid, SIGTERM);
}

bool IsProgramOnPath(char const* name)
{
    char const* path = getenv("PATH");
    std::string const folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string const folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty())
            continue;
        std::string const candidate = folder + "/" + name;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

bool OpenWithDesktop(ClsString const& url)
{
    pid_t const pid = StartProgram({ "xdg-open", std::string(url) }, -1);
    if (pid < 0)
        return false;
    // Reaped on a thread of its own: the caller is the loop thread, which must not wait for a browser.
    std::thread([pid] { WaitProgram(pid); }).detach();
    return true;
}

bool ChooseFileWithZenity(ClsList<ClsString> const& extensions, ClsString& path)
{
    std::string output;
    if (!RunZenityChooser(extensions, {}, output))
        return false;
    if (!output.empty() && output.back() == '\n')
        output.pop_back();
    if (output.empty() || output.size() >= s_outputLimit)
        return false;
    path = output.c_str();
    return true;
}
