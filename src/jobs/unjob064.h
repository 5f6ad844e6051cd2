// Section 6.4 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB064();

}  // namespace satastro
