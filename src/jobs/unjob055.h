// Section 5.5 of the worked-example listing.
#pragma once

void FORJOB055();
