// Chapter 12: runs its sections in order.
#pragma once

namespace satastro {

void FORJOB120();

// Starts the prediction runs of the chapter ahead, each on a thread of its
// own (12.2: cases A and B; 12.3: case A; 12.4: case B), the longest first,
// for its sections to print in their places.
void STARTJOB120AHEAD();

}  // namespace satastro
