// Section 2.3 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB023();

}  // namespace satastro
