// Section 6.4 of the worked-example listing.
#pragma once

void FORJOB064();
