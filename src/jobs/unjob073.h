// Section 7.3 of the worked-example listing.
#pragma once

void FORJOB073();
