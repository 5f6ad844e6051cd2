// Section 12.3 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB123();

}  // namespace satastro
