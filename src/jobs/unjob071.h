// Section 7.1 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB071();

}  // namespace satastro
