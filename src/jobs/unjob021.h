// Section 2.1 of the worked-example listing.
#pragma once

void FORJOB021();
