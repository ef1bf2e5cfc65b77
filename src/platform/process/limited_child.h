#pragma once
// A child process under limits: started from a program file with its
// standard input and output on pipes (its error output discarded), a cap on
// its address space, no core file. Reading waits in short slices so the
// caller can give up, and a child that says nothing for too long is stopped.
// Usable from any one thread at a time (no event loop).

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace process {

struct Limits {
    std::uint64_t memoryBytes = std::uint64_t(1) << 30;
    // The longest the child may stay silent while it is waited for.
    std::chrono::milliseconds silence{30000};
};

// Why the child stopped answering: it ended (crashed, exited), fell silent
// past the limit, or the caller gave up. message() is a sentence part such
// as "stopped with the signal SIGSEGV (a crash)".
class ChildFailure : public std::runtime_error {
public:
    enum class Reason { Ended, Silent, Cancelled };
    ChildFailure(Reason reason, const std::string& message) : std::runtime_error(message), reason_(reason) {}
    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

class LimitedChild {
public:
    // Throws ChildFailure (Ended) when the program cannot be started.
    LimitedChild(const QString& program, const QStringList& arguments, const Limits& limits);
    // Kills the child if it still runs and collects it.
    ~LimitedChild();
    LimitedChild(const LimitedChild&) = delete;
    LimitedChild& operator=(const LimitedChild&) = delete;

    // Fills out with exactly size bytes from the child's output. Throws
    // ChildFailure when the child ends first, stays silent past the limit
    // or cancelled() turns true (checked a few times a second); the child
    // is killed then.
    void read(char* out, std::size_t size, const std::function<bool()>& cancelled = {});
    // Writes all of data to the child's input; throws ChildFailure (Ended)
    // when the child has gone.
    void write(const std::string& data);
    // Closes the child's input: a child that reads it to its end finishes.
    void closeInput();

private:
    [[noreturn]] void failEnded();
    void kill();

    int pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    Limits limits_;
    std::string buffer_;
    std::size_t bufferAt_ = 0;
};

} // namespace process
