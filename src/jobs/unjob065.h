// Section 6.5 of the worked-example listing.
#pragma once

void FORJOB065();
