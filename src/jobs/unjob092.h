// Section 9.2 of the worked-example listing.
#pragma once

void FORJOB092();
