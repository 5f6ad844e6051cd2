// Section 4.4 of the worked-example listing.
#pragma once

void FORJOB044();
