#include "terminal_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Waits until the file descriptor is ready for `events`, at most
// milliseconds (-1: as long as it takes); false when it is not.
bool ready_for(int fd, short events, int milliseconds, bool interruptible = false)
{
    struct pollfd ready = {fd, events, 0};
    int count;
    do {
        count = poll(&ready, 1, milliseconds);
    } while (count < 0 && ((errno == EINTR && !interruptible) || errno == EAGAIN));  // EAGAIN: a passing shortage
    return count > 0;
}

bool would_block()
{
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

}  // namespace

ssize_t read_waiting(int fd, void* bytes, std::size_t size, int within_ms, bool interruptible)
{
    bool poll_first = within_ms >= 0;
    for (;;) {
        if (poll_first && !ready_for(fd, POLLIN, within_ms, interruptible)) {
            return -1;
        }
        const ssize_t count = read(fd, bytes, size);
        if (count >= 0) {
            return count;
        }
        if (errno == EINTR) {
            if (interruptible) {
                return -1;
            }
            continue;
        }
        if (!would_block()) {
            return -1;
        }
        poll_first = true;  // a non-blocking terminal: wait until there is a byte
    }
}

void write_all(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t count = write(fd, bytes, size);
        if (count < 0 && (errno == EINTR || (would_block() && ready_for(fd, POLLOUT, -1)))) {
            continue;
        }
        if (count <= 0) {
            return;
        }
        bytes += count;
        size -= static_cast<std::size_t>(count);
    }
}
