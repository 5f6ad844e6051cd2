// Section 3.1 of the worked-example listing.
#pragma once

void FORJOB031();
