// Section 3.3 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB033();

}  // namespace satastro
