// Chapter 12: runs its sections in order.
#pragma once

void FORJOB120();
