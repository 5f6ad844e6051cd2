// Section 4.4 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB044();

}  // namespace satastro
