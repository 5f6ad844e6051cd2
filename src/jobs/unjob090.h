// Chapter 9: runs its sections in order.
#pragma once

void FORJOB090();
