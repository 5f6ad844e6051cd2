// Section 5.4 of the worked-example listing.
#pragma once

void FORJOB054();
