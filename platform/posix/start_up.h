#ifndef START_UP_H
#define START_UP_H

// The platform layer's start-up, which runs before main (console.cpp), one
// part a file.

// A write to a closed pipe fails with EPIPE instead of ending the process, as
// a failed write does on Windows: the program goes on and exits normally.
void ignore_broken_pipe();

#endif
