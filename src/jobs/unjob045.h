// Section 4.5 of the worked-example listing.
#pragma once

void FORJOB045();
