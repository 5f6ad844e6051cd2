// Section 2.4 of the worked-example listing.
#pragma once

void FORJOB024();
