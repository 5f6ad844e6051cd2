// Section 4.1 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB041();

}  // namespace satastro
