#pragma once

// Full-speed running for the serving loops: between two polls of the client
// the machine executes a bounded slice of instructions, so commands are
// still handled between instructions and answered within a few milliseconds.

// How long the loop may wait for client input before the next slice: 0 while
// the machine can step, 10 ms while `main` sleeps in `delay` (timers and the
// wake-up are checked at least that often) or its output waits for the
// client (the wait ends as soon as the client takes it).
int run_slice_wait_ms();

// Timer check and step, as one pass of a serving loop, until the machine
// halts, faults or sleeps, a console event is pending, its output waits for
// the client, or the slice's time is up. Nothing runs while output waits.
void run_slice();
