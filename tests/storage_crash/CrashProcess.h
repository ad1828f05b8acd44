#pragma once
// Both sides of a kill test: the writer process reporting lines straight to its pipe, and the test
// that starts it on a data folder, reads its lines and kills it with SIGKILL.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace crash {

// Straight to the pipe: a line left in a stdio buffer when the kill comes would never be reported.
inline bool Report(std::string_view line) {
    while (!line.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, line.data(), line.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        line.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// The number of kills a test makes: the environment variable's when it is a positive number.
inline int KillsToRun(const char* variable, int fallback) {
    const char* configured = std::getenv(variable);
    const int kills = configured ? std::atoi(configured) : 0;
    return kills > 0 ? kills : fallback;
}

// A writer program running on a data folder, with its report lines.
class WriterProcess {
public:
    // The writer's own log lines go to a file, so a thousand runs do not flood the test output.
    // `more` follows the data folder on the writer's command line.
    WriterProcess(const std::string& program, const std::filesystem::path& dir,
                  const std::filesystem::path& log, std::vector<std::string> more = {}) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0644);
        std::string path = program;
        std::string argument = dir.string();
        std::vector<char*> argv = {path.data(), argument.data()};
        for (std::string& word : more)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        m_output = fds[0];
    }
    ~WriterProcess() {
        if (m_pid > 0)
            KillAndWait();
        if (m_output >= 0)
            ::close(m_output);
    }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    // Blocks until a whole line arrives; nullopt once the writer is gone and everything was read.
    std::optional<std::string> NextLine() {
        for (;;) {
            if (const size_t end = m_buffer.find('\n'); end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            char chunk[4096];
            const ssize_t got = m_output >= 0 ? ::read(m_output, chunk, sizeof chunk) : 0;
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return std::nullopt;
            m_buffer.append(chunk, static_cast<size_t>(got));
        }
    }

    // The wait status.
    int KillAndWait() {
        if (m_pid <= 0)
            return 0;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        return status;
    }

private:
    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_buffer;
};

} // namespace crash
