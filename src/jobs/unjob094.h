// Section 9.4 of the worked-example listing.
#pragma once

void FORJOB094();
