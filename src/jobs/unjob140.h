// Section 14 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB140();

}  // namespace satastro
