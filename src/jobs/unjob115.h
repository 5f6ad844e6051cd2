// Section 11.5 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB115();

}  // namespace satastro
