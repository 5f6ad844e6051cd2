// Section 2.2 of the worked-example listing.
#pragma once

void FORJOB022();
