// Section 7.2 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB072();

}  // namespace satastro
