/*
 * Runs a program as a child process with its input and output on pipes, its error output on
 * /dev/null, its address space capped and core files off, and lets one thread trade bytes with it.
 * The constructor learns whether exec worked through a third close-on-exec pipe, on which a failed
 * child writes its errno. read() serves bytes from an internal buffer refilled in kChunk pieces,
 * polling in kSliceMs slices so cancellation and the silence limit are checked between waits. Each
 * failure path goes through kill(), which closes the pipes and kills and reaps the child, before
 * ChildFailure is thrown.
 */
#include "platform/process/limited_child.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace process {

namespace {

// cancelled() and the silence limit are checked at least this often while read() waits.
constexpr int kSliceMs = 100;
constexpr std::size_t kChunk = 1 << 16;

// With no known abbreviation the signal's number stands in its place; the description is added
// only when one is known.
std::string SignalText(int signal)
{
    const char* name = sigabbrev_np(signal);
    const char* description = sigdescr_np(signal);
    std::string text = "stopped with the signal ";
    text += name ? std::string("SIG") + name : std::to_string(signal);
    if (description)
        text += std::string(" (") + description + ")";
    return text;
}

} // namespace

LimitedChild::LimitedChild(const QString& program, const QStringList& arguments, const Limits& limits)
    : limits_(limits)
{
    // A child that has gone makes writes to it fail with EPIPE instead of
    // ending the program with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    const QByteArray file = QFile::encodeName(program);
    // The byte arrays stay alive in this vector so the char pointers in argv remain valid until
    // the spawn or exec has used them.
    std::vector<QByteArray> argumentBytes{file};
    for (const QString& argument : arguments)
        argumentBytes.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& bytes : argumentBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);

    // The ready pipe's write end is closed by a successful exec (O_CLOEXEC), so the parent then
    // reads end of file on it.
    int input[2], output[2], ready[2];
    if (::pipe2(input, O_CLOEXEC) != 0)
        throw ChildFailure(ChildFailure::Reason::Ended, std::string("could not be started: ") + std::strerror(errno));
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(ready, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(input[0]);
        ::close(input[1]);
        throw ChildFailure(ChildFailure::Reason::Ended, std::string("could not be started: ") + std::strerror(error));
    }
    // On failure devNull is -1 and the child keeps this program's error output.
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Soft and hard limit are equal, so the child cannot raise its cap again.
    const rlimit memory{static_cast<rlim_t>(limits.memoryBytes), static_cast<rlim_t>(limits.memoryBytes)};
    const rlimit noCore{0, 0};
#if defined(__SANITIZE_ADDRESS__)
    // Under the sanitizer a fork of this many-threaded program can deadlock
    // in the child on the sanitizer's own locks (the libraries' fork handlers
    // free memory there), so the child is spawned without fork handlers. The
    // address-space cap is not set there anyway: the sanitizer's shadow
    // memory needs far more than any cap.
    (void)memory;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    if (devNull >= 0)
        posix_spawn_file_actions_adddup2(&actions, devNull, STDERR_FILENO);
    // Closes every descriptor from 3 up in the child, ready's write end among them.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    const int spawnError = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The spawn's error goes into errno so the shared code below reads it as it does a failed
    // fork.
    if (spawnError != 0) {
        pid = -1;
        errno = spawnError;
    } else {
        ::prlimit(pid, RLIMIT_CORE, &noCore, nullptr);
    }
#else
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls safe between fork and exec from here on.
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        if (devNull >= 0)
            ::dup2(devNull, STDERR_FILENO);
        // The other files the program holds stay with the program.
        ::syscall(SYS_close_range, 3u, ~0u, 0u);
        ::setrlimit(RLIMIT_AS, &memory);
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::execv(argv[0], argv.data());
        // errno is copied first, since write could change it; the reason goes through the ready
        // pipe and the child ends with 127.
        const int error = errno;
        ::write(ready[1], &error, sizeof error);
        ::_exit(127);
    }
#endif
    // errno is taken before the close calls can change it. The parent drops the child's ends so
    // that end of file on output and on ready comes once the child lets go of them.
    const int forkError = errno;
    ::close(input[0]);
    ::close(output[1]);
    ::close(ready[1]);
    if (devNull >= 0)
        ::close(devNull);
    if (pid < 0) {
        ::close(input[1]);
        ::close(output[0]);
        ::close(ready[0]);
        throw ChildFailure(ChildFailure::Reason::Ended, std::string("could not be started: ") + std::strerror(forkError));
    }
    pid_ = pid;
    toChild_ = input[1];
    fromChild_ = output[0];
    // The exec's success closes the pipe; its failure sends the reason.
    int execError = 0;
    ssize_t got;
    do
        got = ::read(ready[0], &execError, sizeof execError);
    while (got < 0 && errno == EINTR);
    ::close(ready[0]);
    // A full errno means exec failed and the child has exited; kill() reaps it. Zero bytes means
    // exec succeeded.
    if (got == sizeof execError) {
        kill();
        throw ChildFailure(ChildFailure::Reason::Ended,
                           "could not be started (" + program.toStdString() + "): " + std::strerror(execError));
    }
}

LimitedChild::~LimitedChild()
{
    kill();
}

void LimitedChild::kill()
{
    if (toChild_ >= 0)
        ::close(toChild_);
    if (fromChild_ >= 0)
        ::close(fromChild_);
    toChild_ = fromChild_ = -1;
    // Closing the pipes first and resetting pid_ after the blocking waitpid means a second call
    // does nothing.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
}

void LimitedChild::failEnded()
{
    std::string text = "ended without finishing";
    // Polls waitpid up to 50 times 10 ms apart, about half a second at most, for an exit status to
    // report.
    if (pid_ > 0) {
        int status = 0;
        pid_t done;
        // Its output closed: it has ended or is about to.
        for (int i = 0; i < 50; ++i) {
            done = ::waitpid(pid_, &status, WNOHANG);
            if (done != 0)
                break;
            ::usleep(10000);
        }
        // Only a reaped child gives its own reason; when it still runs, the default text stands
        // and kill() below stops it.
        if (done == pid_) {
            pid_ = -1;
            if (WIFSIGNALED(status))
                text = SignalText(WTERMSIG(status));
            else if (WIFEXITED(status))
                text = "ended with the exit code " + std::to_string(WEXITSTATUS(status)) + " without finishing";
        }
    }
    kill();
    throw ChildFailure(ChildFailure::Reason::Ended, text);
}

void LimitedChild::read(char* out, std::size_t size, const std::function<bool()>& cancelled)
{
    std::size_t done = 0;
    auto silentSince = std::chrono::steady_clock::now();
    while (done < size) {
        // Buffered bytes go first: asking for 10 with 4 unread copies those 4, then waits for
        // more.
        if (bufferAt_ < buffer_.size()) {
            const std::size_t take = std::min(size - done, buffer_.size() - bufferAt_);
            std::memcpy(out + done, buffer_.data() + bufferAt_, take);
            bufferAt_ += take;
            done += take;
            continue;
        }
        if (fromChild_ < 0)
            failEnded();
        if (cancelled && cancelled()) {
            kill();
            throw ChildFailure(ChildFailure::Reason::Cancelled, "was cancelled");
        }
        pollfd fd{fromChild_, POLLIN, 0};
        const int ready = ::poll(&fd, 1, kSliceMs);
        // A poll error other than an interrupted call counts as the child's end.
        if (ready < 0 && errno != EINTR)
            failEnded();
        if (ready <= 0) {
            // silentSince is reset with each chunk, so the limit covers one stretch of silence,
            // not the whole read; 30000 ms reads as 30 seconds.
            if (std::chrono::steady_clock::now() - silentSince > limits_.silence) {
                kill();
                throw ChildFailure(ChildFailure::Reason::Silent,
                                   "gave no answer for " + std::to_string(limits_.silence.count() / 1000) +
                                       " seconds and was stopped");
            }
            continue;
        }
        buffer_.resize(kChunk);
        ssize_t got;
        do
            got = ::read(fromChild_, buffer_.data(), kChunk);
        while (got < 0 && errno == EINTR);
        // End of file or a read error: the buffer is emptied before failEnded throws.
        if (got <= 0) {
            buffer_.clear();
            bufferAt_ = 0;
            failEnded();
        }
        buffer_.resize(static_cast<std::size_t>(got));
        bufferAt_ = 0;
        silentSince = std::chrono::steady_clock::now();
    }
}

void LimitedChild::write(const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        if (toChild_ < 0)
            failEnded();
        // Partial writes loop on. With SIGPIPE ignored, a child that is gone makes write fail with
        // EPIPE, which ends in failEnded.
        const ssize_t n = ::write(toChild_, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failEnded();
        done += static_cast<std::size_t>(n);
    }
}

void LimitedChild::closeInput()
{
    if (toChild_ >= 0)
        ::close(toChild_);
    // With the descriptor at -1, a later write() throws through failEnded.
    toChild_ = -1;
}

} // namespace process
