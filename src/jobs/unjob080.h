// Chapter 8 of the worked-example listing: the geopotential (sections 8.2
// and 8.5), run in order.
#pragma once

namespace satastro {

void FORJOB080();

}  // namespace satastro
