// Section 9.3 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB093();

}  // namespace satastro
