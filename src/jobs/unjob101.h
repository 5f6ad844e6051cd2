// Section 10.1 of the worked-example listing.
#pragma once

void FORJOB101();
