// Section 11.5 of the worked-example listing.
#pragma once

void FORJOB115();
