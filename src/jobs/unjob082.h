// Section 8.2 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB082();

}  // namespace satastro
