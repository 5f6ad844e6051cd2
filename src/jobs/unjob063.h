// Section 6.3 of the worked-example listing.
#pragma once

void FORJOB063();
