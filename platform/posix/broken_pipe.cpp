#include "start_up.h"

#include <csignal>

void ignore_broken_pipe()
{
    std::signal(SIGPIPE, SIG_IGN);
}
