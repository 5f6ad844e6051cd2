// Runs computed ahead: a run of a section (a trajectory that depends on no
// other part of the listing) is started on a thread of its own at the start
// of the program, with its lines captured into a text, and printed in its
// place when the section reaches it. The listing is the same bytes as when
// every run is computed in its place.
//
// A run is known by its section number and case letter. The sections ask
// for their run (PRINTAHEAD) and compute it themselves when it was not
// started, so each section routine also works alone.
#pragma once

#include <any>
#include <functional>

namespace satastro {

// The routine of a run: it writes the run's lines through LINE and returns
// its value (an empty std::any when it has none). It runs on a thread of its
// own, so it must touch no store of the library.
using TAHEADFUNC = std::function<std::any()>;

// Starts FUNC for the run (SECTION, CASEID) on a new thread, its lines
// captured into a text for PRINTAHEAD. Starting a run that is already
// waiting to be printed does nothing (the first one stays); when no thread
// can be started, neither is the run, and its section computes it in place.
// True when this call started the run.
bool STARTAHEAD(int SECTION, char CASEID, TAHEADFUNC FUNC);

// The run (SECTION, CASEID), if it was started and not yet printed: waits
// for it to end, writes its text through PUTTEXT, forgets it and returns
// true with its value in RESULT (an exception of the run is thrown here).
// Otherwise returns false and leaves RESULT alone.
bool PRINTAHEAD(int SECTION, char CASEID, std::any& RESULT);

}  // namespace satastro
