// Chapter 7: runs its sections in order.
#pragma once

void FORJOB070();
