// Section 5.5 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB055();

}  // namespace satastro
