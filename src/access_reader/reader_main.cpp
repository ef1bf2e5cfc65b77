// The Access reader: a child process of the program that reads one Access
// file through mdbtools' library and hands its tables and rows over its
// standard output (see access_wire.h). A crash or hang of the library on a
// damaged file ends this process only; the program reports it.
#include "access_reader/access_wire.h"
#include "access_reader/mdb_database.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Rows written between flushes, so the program sees the reading go on.
constexpr int kRowsPerFlush = 512;
// The most of the library's first message kept for a failure's text.
constexpr std::size_t kLibraryMessageBytes = 200;

// The frames go to the program on a stream of their own: the library prints
// warnings and dumps of damaged pages on the standard output, which would
// otherwise land among the frames.
FILE* wire = nullptr;

// Frames written so far: the library repeating itself while none go out is
// caught in a loop.
std::atomic<unsigned long long> framesWritten{0};
// The times the library may print one line over while no frame goes out.
constexpr unsigned long long kEndlessRepeats = 1000000;

void Write(const std::string& frame)
{
    if (std::fwrite(frame.data(), 1, frame.size(), wire) != frame.size())
        std::exit(3); // the program has gone
    ++framesWritten;
}

// Said from the thread that reads the library's output while the reading
// thread is caught in the library: the frame goes out whole (the stream's
// lock keeps it from a frame being written) and the reader ends.
[[noreturn]] void FailFromAside(const std::string& text)
{
    const std::string frame = access_wire::FailureFrame({access_wire::FailureKind::Damaged, text});
    flockfile(wire);
    fwrite_unlocked(frame.data(), 1, frame.size(), wire);
    fflush_unlocked(wire);
    ::_exit(1);
}

// What the library prints (on the standard output and error) read off a pipe
// of its own: its first line is kept to say what it found wrong, and a read
// past the file's end (a copy cut short at a page's edge) is noticed.
class LibraryOutput {
public:
    LibraryOutput() = default;
    LibraryOutput(const LibraryOutput&) = delete;
    LibraryOutput& operator=(const LibraryOutput&) = delete;
    ~LibraryOutput() { firstLine(); }
    void start()
    {
        wire = fdopen(::dup(STDOUT_FILENO), "wb");
        if (!wire)
            std::exit(3);
        int ends[2];
        if (::pipe(ends) != 0) {
            ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
            return;
        }
        ::dup2(ends[1], STDOUT_FILENO);
        ::dup2(ends[1], STDERR_FILENO);
        ::close(ends[1]);
        reader_ = std::thread([this, from = ends[0]] { drain(from); });
    }
    // True when the library has said so far that it read past the file's end.
    bool readPastEnd()
    {
        if (!reader_.joinable())
            return false;
        std::fflush(stdout);
        std::unique_lock lock(mutex_);
        const int wanted = marks_ + 1;
        (void)!::write(STDERR_FILENO, kMark, sizeof kMark);
        seen_.wait(lock, [&] { return marks_ >= wanted || ended_; });
        return pastEnd_;
    }
    // The first line the library printed, once it can print no more.
    std::string firstLine()
    {
        if (reader_.joinable()) {
            std::fflush(stdout);
            const int devNull = ::open("/dev/null", O_WRONLY);
            ::dup2(devNull, STDOUT_FILENO);
            ::dup2(devNull, STDERR_FILENO);
            reader_.join();
        }
        return first_;
    }

private:
    static constexpr char kMark[] = {'\x01', '\n'};

    void drain(int from)
    {
        char chunk[65536];
        std::string line;
        for (;;) {
            const ssize_t n = ::read(from, chunk, sizeof chunk);
            if (n <= 0)
                break;
            std::lock_guard lock(mutex_);
            for (ssize_t i = 0; i < n; ++i) {
                if (chunk[i] != '\n') {
                    if (line.size() < kLibraryMessageBytes && (chunk[i] != ' ' || !line.empty()))
                        line.push_back(chunk[i]);
                    continue;
                }
                if (line == std::string(1, kMark[0]))
                    ++marks_;
                else if (!line.empty()) {
                    if (first_.empty())
                        first_ = line;
                    pastEnd_ = pastEnd_ || line.find("beyond EOF") != std::string::npos;
                    noteRepeat(line);
                }
                line.clear();
            }
            seen_.notify_all();
        }
        ::close(from);
        std::lock_guard lock(mutex_);
        ended_ = true;
        seen_.notify_all();
    }
    // A damaged page can send the library round one loop for ever, printing
    // the same warning each time.
    void noteRepeat(const std::string& line)
    {
        const unsigned long long frames = framesWritten;
        if (line != repeated_ || frames != framesAtRepeat_) {
            repeated_ = line;
            framesAtRepeat_ = frames;
            repeats_ = 0;
        }
        if (++repeats_ >= kEndlessRepeats)
            FailFromAside("the Access library goes round without end, repeating \"" + line + "\"");
    }
    std::string repeated_;
    unsigned long long framesAtRepeat_ = 0;
    unsigned long long repeats_ = 0;
    std::mutex mutex_;
    std::condition_variable seen_;
    int marks_ = 0;
    bool pastEnd_ = false;
    bool ended_ = false;
    std::thread reader_;
    std::string first_;
};

bool ReadExactly(char* buffer, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(STDIN_FILENO, buffer + got, size - got);
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// A crash as a fault in the library gives: the signal's default action, also
// where a sanitizer would catch it and exit instead.
[[noreturn]] void Crash()
{
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
    std::abort();
}

// Faults the tests of the program ask for, to see it survive a reader that
// crashes, hangs or grows past its memory limit: "crash-on-open" before the
// file is read, the others when rows are asked for.
void TestFault(bool opening)
{
    const char* fault = std::getenv("KARVELIN_ACCESS_READER_FAULT");
    if (!fault)
        return;
    if (opening) {
        if (std::strcmp(fault, "crash-on-open") == 0)
            Crash();
        return;
    }
    std::fflush(wire);
    if (std::strcmp(fault, "crash") == 0)
        Crash();
    if (std::strcmp(fault, "hang") == 0)
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    if (std::strcmp(fault, "grow") == 0) {
        std::vector<std::vector<char>> blocks;
        for (;;)
            blocks.emplace_back(std::size_t(64) << 20, 'x');
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: karvelin-access-reader FILE (started by Karvelin)\n", stderr);
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    LibraryOutput library;
    library.start();
    static char buffer[1 << 16];
    std::setvbuf(wire, buffer, _IOFBF, sizeof buffer);
    try {
        TestFault(true);
        MdbDatabase database(argv[1]);
        const auto checkWhole = [&library] {
            if (library.readPastEnd())
                throw ReadFailure{{access_wire::FailureKind::Damaged,
                                   "it is cut short: parts of it that it refers to lie beyond its end"}};
        };
        checkWhole();
        Write(access_wire::CatalogFrame(database.tables()));
        std::fflush(wire);
        char request[5];
        while (ReadExactly(request, sizeof request)) {
            if (request[0] != access_wire::kTableRequest)
                return 2;
            std::uint32_t index = 0;
            for (int i = 4; i >= 1; --i)
                index = index << 8 | static_cast<unsigned char>(request[i]);
            if (index >= database.tables().size())
                return 2;
            TestFault(false);
            int rows = 0;
            database.readRows(index, [&](const std::vector<access_wire::Value>& values) {
                Write(access_wire::RowFrame(values));
                if (++rows % kRowsPerFlush == 0)
                    std::fflush(wire);
            });
            checkWhole();
            Write(access_wire::TableEndFrame());
            std::fflush(wire);
        }
    } catch (ReadFailure& failure) {
        const std::string said = library.firstLine();
        if (!said.empty())
            failure.failure.text += " (the Access library said: \"" + said + "\")";
        Write(access_wire::FailureFrame(failure.failure));
        std::fflush(wire);
        return 1;
    } catch (const std::bad_alloc&) {
        Write(access_wire::FailureFrame({access_wire::FailureKind::Damaged, "reading it needs more memory than allowed"}));
        std::fflush(wire);
        return 1;
    }
    return 0;
}
