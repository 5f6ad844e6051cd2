// Section 3.1 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB031();

}  // namespace satastro
