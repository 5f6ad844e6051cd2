// Section 12.4 of the worked-example listing.
#pragma once

void FORJOB124();
