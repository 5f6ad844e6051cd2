// Section 14 of the worked-example listing.
#pragma once

void FORJOB140();
