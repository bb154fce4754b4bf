// The end of a program that wrote to standard output: what it printed must
// have reached its destination (a full disk, a closed descriptor), as the
// usual command-line tools check.
#pragma once

// Flushes and closes standard output: status when all was written, else 1
// with "PROGRAM: write error: REASON" on standard error.
int finishstdout(const char *program, int status = 0);
