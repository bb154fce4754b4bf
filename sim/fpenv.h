// The floating-point settings the flight's bits depend on, put right when a run starts.
#pragma once

// Sets what the flight needs where something in the process (a library
// built with -ffast-math, say) has changed it: on x86-64 the x87's 64-bit
// precision, rounding to nearest and masked exceptions, and in MXCSR rounding
// to nearest, masked exceptions and no flush-to-zero or denormals-are-zero;
// on aarch64 the same in FPCR; elsewhere the rounding mode. Says once on
// stderr what it found, and nothing when all was as needed.
void checkfpenv();
