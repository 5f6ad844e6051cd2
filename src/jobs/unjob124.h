// Section 12.4 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB124();

}  // namespace satastro
