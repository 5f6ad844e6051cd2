// Section 12.3 of the worked-example listing.
#pragma once

void FORJOB123();
