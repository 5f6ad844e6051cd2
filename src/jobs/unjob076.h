// Section 7.6 of the worked-example listing.
#pragma once

namespace satastro {

void FORJOB076();

}  // namespace satastro
