// Section 11.4 of the worked-example listing.
#pragma once

void FORJOB114();
