// Section 4.1 of the worked-example listing.
#pragma once

void FORJOB041();
