// Section 8.5 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB085();

}  // namespace satastro
