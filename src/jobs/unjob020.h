// Chapter 2: runs its sections in order.
#pragma once

void FORJOB020();
