#include "start_up.h"

#include <csignal>

void ignore_broken_pipe()
{
    (void)std::signal(SIGPIPE, SIG_IGN);  // cannot fail: SIGPIPE can be ignored
}
