// Section 3.4 of the worked-example listing.
#pragma once

void FORJOB034();
