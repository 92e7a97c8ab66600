#ifndef TERMINAL_IO_H
#define TERMINAL_IO_H

// Reading and writing a terminal, blocking or not: a terminal that another
// program left non-blocking (O_NONBLOCK on its shared open file) is waited on
// as a blocking one, and its flag is left as it is.

#include <sys/types.h>

#include <cstddef>

// Reads what there is, up to size bytes, waiting for at least one byte at
// most within_ms milliseconds (-1: as long as it takes). The count read; 0 at
// the end of input; -1 when nothing came in time, or on an error (a terminal
// that is gone). With no limit the read comes first, so that in the
// background it stops the process for terminal input, as a read should.
//
// Interruptible, a signal's handler that interrupts the wait or the read
// ends it too: -1, with errno EINTR.
ssize_t read_waiting(int fd, void* bytes, std::size_t size, int within_ms, bool interruptible = false);

// Writes all the bytes; what a terminal that is gone does not take is lost,
// as on a closed console.
void write_all(int fd, const char* bytes, std::size_t size);

#endif
