// Section 6.2 of the worked-example listing.
#pragma once

void FORJOB062();
