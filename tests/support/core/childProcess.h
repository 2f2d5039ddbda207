// An independent program run by a network test (a Python HTTP server, openssl s_server, tinyproxy, curl):
// started with its standard output on a pipe, ended with SIGTERM when the test is done.
#pragma once

#include "tests/support/core/patience.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <poll.h>

// The peers run on Debian's python3 by its path: a version manager's shim first on the PATH costs more than half a
// second of every start, and the peers start once per test.
inline constexpr char const* kPython = "/usr/bin/python3";

class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> arguments)
    {
        int output[2];
        if (pipe(output) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(output[1], STDOUT_FILENO);
            close(output[0]);
            close(output[1]);
            std::vector<char*> argv;
            for (auto& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(output[1]);
        m_output = output[0];
    }
    ~ChildProcess()
    {
        Stop();
        if (m_output >= 0)
            close(m_output);
    }
    ChildProcess(ChildProcess const&) = delete;
    ChildProcess& operator=(ChildProcess const&) = delete;

    // Sends SIGTERM and waits for the end: the exit status, or -1 when a signal ended the program. Once only; -1
    // afterwards.
    int Stop()
    {
        if (m_pid <= 0)
            return -1;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Sends the signal with the value, as sigqueue carries it; false when the program has ended.
    bool Signal(int signal, int value)
    {
        return m_pid > 0 && sigqueue(m_pid, signal, sigval { .sival_int = value }) == 0;
    }

    // Its process id; -1 once it has been stopped.
    pid_t Pid() const { return m_pid; }

    // The next line of its output (without the line end); empty when none came within the time.
    std::string ReadLine(int milliseconds = kPatienceMs)
    {
        std::string line;
        while (true) {
            pollfd ready { m_output, POLLIN, 0 };
            if (m_output < 0 || poll(&ready, 1, milliseconds) <= 0)
                return line;
            char c;
            if (read(m_output, &c, 1) != 1 || c == '\n')
                return line;
            line += c;
        }
    }

private:
    pid_t m_pid = -1;
    int m_output = -1;
};

// Runs a command through the shell and returns its standard output.
inline std::string RunCommand(std::string const& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}
