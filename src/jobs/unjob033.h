// Section 3.3 of the worked-example listing.
#pragma once

void FORJOB033();
