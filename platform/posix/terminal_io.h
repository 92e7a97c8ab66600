#ifndef TERMINAL_IO_H
#define TERMINAL_IO_H

// Reading and writing a terminal, pipe or file, waited on as blocking also
// where another program left it non-blocking (its flag left as it is).

#include <sys/types.h>

#include <cstddef>

// Reads up to size bytes, waiting at most within_ms for one (-1: as long as
// it takes, reading first, so that in the background the read stops the
// process). The count, 0 at the end of input, -1 when nothing came in time,
// on an error, and where interruptible, after a handler ran (EINTR).
ssize_t read_waiting(int fd, void* bytes, std::size_t size, int within_ms, bool interruptible = false);

// Writes all the bytes; what a terminal that is gone does not take is lost,
// as on a closed console.
void write_all(int fd, const char* bytes, std::size_t size);

#endif
