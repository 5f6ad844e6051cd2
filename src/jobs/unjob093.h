// Section 9.3 of the worked-example listing.
#pragma once

void FORJOB093();
