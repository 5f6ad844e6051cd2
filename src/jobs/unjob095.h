// Section 9.5 of the worked-example listing.
#pragma once

void FORJOB095();
