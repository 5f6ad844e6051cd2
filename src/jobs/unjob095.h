// Section 9.5 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB095();

}  // namespace satastro
