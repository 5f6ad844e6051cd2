// Section 7.3 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB073();

}  // namespace satastro
