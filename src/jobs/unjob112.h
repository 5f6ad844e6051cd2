// Section 11.2 of the worked-example listing.
#pragma once

void FORJOB112();
