// The worked-example listing as one routine, for the listing program and
// for any other program that prints the same listing.
#pragma once

namespace satastro {

// Runs the chapters in their fixed order and prints the listing to
// standard output, flushed and checked (a failed write ends the program
// with exit status 1).
void RUNLISTING();

}  // namespace satastro
