// Section 4.3 of the worked-example listing.
#pragma once

void FORJOB043();
