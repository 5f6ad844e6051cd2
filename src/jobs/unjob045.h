// Section 4.5 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB045();

}  // namespace satastro
