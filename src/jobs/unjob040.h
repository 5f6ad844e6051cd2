// Chapter 4: runs its sections in order.
#pragma once

void FORJOB040();
