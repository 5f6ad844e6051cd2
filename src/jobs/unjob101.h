// Section 10.1 of the worked-example listing.
#pragma once

namespace satastro {

// The section in its place: the text of the run started by STARTJOB101AHEAD
// when there is one, else COMPUTEJOB101.
void FORJOB101();

// The section computed on the calling thread. It uses only its own force
// model and integrator state, no store of the library, so it may run on a
// thread of its own beside the rest of the listing.
void COMPUTEJOB101();

// Starts COMPUTEJOB101 ahead, on a thread of its own, for FORJOB101 to print.
void STARTJOB101AHEAD();

}  // namespace satastro
