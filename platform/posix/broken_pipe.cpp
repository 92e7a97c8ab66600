// A write to a closed pipe fails with EPIPE instead of ending the process, as a
// failed write does on Windows: the program goes on and exits normally. Set
// before main, since the first write comes early.

#include <csignal>

namespace {

[[gnu::constructor]] void ignore_broken_pipe()
{
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace
