// Section 2.4 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB024();

}  // namespace satastro
