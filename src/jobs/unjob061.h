// Section 6.1 of the worked-example listing.
#pragma once

void FORJOB061();
