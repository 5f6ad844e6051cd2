// Section 9.4 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB094();

}  // namespace satastro
