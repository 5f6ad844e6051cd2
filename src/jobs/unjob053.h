// Section 5.3 of the worked-example listing.
#pragma once

void FORJOB053();
