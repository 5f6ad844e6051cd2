// Section 8.2 of the worked-example listing.
#pragma once

void FORJOB082();
