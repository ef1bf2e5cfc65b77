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
#include <vector>

#include <unistd.h>

namespace {

// Rows written between flushes, so the program sees the reading go on.
constexpr int kRowsPerFlush = 512;

void Write(const std::string& frame)
{
    if (std::fwrite(frame.data(), 1, frame.size(), stdout) != frame.size())
        std::exit(3); // the program has gone
}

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
    std::fflush(stdout);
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
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    try {
        TestFault(true);
        MdbDatabase database(argv[1]);
        Write(access_wire::CatalogFrame(database.tables()));
        std::fflush(stdout);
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
                    std::fflush(stdout);
            });
            Write(access_wire::TableEndFrame());
            std::fflush(stdout);
        }
    } catch (const ReadFailure& failure) {
        Write(access_wire::FailureFrame(failure.failure));
        std::fflush(stdout);
        return 1;
    } catch (const std::bad_alloc&) {
        Write(access_wire::FailureFrame({access_wire::FailureKind::Damaged, "reading it needs more memory than allowed"}));
        std::fflush(stdout);
        return 1;
    }
    return 0;
}
