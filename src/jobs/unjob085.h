// Section 8.5 of the worked-example listing.
#pragma once

void FORJOB085();
