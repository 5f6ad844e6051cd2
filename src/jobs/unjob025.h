// Section 2.5 of the worked-example listing.
#pragma once

void FORJOB025();
