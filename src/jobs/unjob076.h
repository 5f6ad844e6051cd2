// Section 7.6 of the worked-example listing.
#pragma once

void FORJOB076();
