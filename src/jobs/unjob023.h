// Section 2.3 of the worked-example listing.
#pragma once

void FORJOB023();
