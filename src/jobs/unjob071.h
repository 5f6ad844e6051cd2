// Section 7.1 of the worked-example listing.
#pragma once

void FORJOB071();
