// Section 7.4 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB074();

}  // namespace satastro
