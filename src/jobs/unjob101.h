// Section 10.1 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB101();

}  // namespace satastro
