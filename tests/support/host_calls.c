/* Prints the build machine's numbers of read, poll, ppoll, wait4 and waitid
   (-1: it has no such call), as a C initialiser. */
#include <stdio.h>
#include <sys/syscall.h>
#ifndef SYS_poll
#define SYS_poll -1
#endif
#ifndef SYS_wait4
#define SYS_wait4 -1
#endif
int main(void)
{
    printf("{%d, %d, %d, %d, %d}", (int)SYS_read, (int)SYS_poll, (int)SYS_ppoll, (int)SYS_wait4, (int)SYS_waitid);
    return 0;
}
