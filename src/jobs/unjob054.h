// Section 5.4 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB054();

}  // namespace satastro
