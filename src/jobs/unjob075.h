// Section 7.5 of the worked-example listing.
#pragma once

void FORJOB075();
