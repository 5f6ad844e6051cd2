// Section 12.2 of the worked-example listing.
#pragma once

void FORJOB122();
