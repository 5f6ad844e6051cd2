// Section 11.3 of the worked-example listing.
#pragma once

void FORJOB113();
