// Section 7.4 of the worked-example listing.
#pragma once

void FORJOB074();
