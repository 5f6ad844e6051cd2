// Section 3.2 of the worked-example listing.
#pragma once

void FORJOB032();
