// Section 12.2 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB122();

}  // namespace satastro
