// Section 4.2 of the worked-example listing.
#pragma once

void FORJOB042();
