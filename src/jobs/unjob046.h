// Section 4.6 of the worked-example listing.
#pragma once

void FORJOB046();
