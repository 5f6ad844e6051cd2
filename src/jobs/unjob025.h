// Section 2.5 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB025();

}  // namespace satastro
