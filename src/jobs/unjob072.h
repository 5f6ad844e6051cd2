// Section 7.2 of the worked-example listing.
#pragma once

void FORJOB072();
