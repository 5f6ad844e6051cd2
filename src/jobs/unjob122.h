// Section 12.2 of the worked-example listing, and the orbit prediction that
// sections 12.2 to 12.4 run.
#pragma once

namespace satastro {

// Section 12.2: cases A and B with gravity, Moon and Sun only.
void FORJOB122();

// What one prediction did, for its callers' checks (the sections ignore it).
struct TPROGNOSRESULT {
  int NSTEPS = 0;         // integration steps taken
  int NTABLELINES = 0;    // element-table lines printed, the one of day 0 included
  long double STER = 0.0L;  // seconds into the last step of the finish moment
};

// One prediction run with its whole listing (from "  InPut" on).
//  CASEID 'A': the near-geostationary orbit, meridian condition vector,
//              steps of 900 s; 'B': the eccentric orbit, equator condition
//              vector, steps of 300 s (any other character counts as 'B').
//  SECTION 122: no radiation pressure, no drag; 123: with radiation
//              pressure; 124: with drag, and the lowest height of each day.
TPROGNOSRESULT PROGNOSRUN(char CASEID, int SECTION);

}  // namespace satastro
