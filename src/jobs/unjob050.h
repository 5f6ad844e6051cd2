// Chapter 5: runs its sections in order.
#pragma once

void FORJOB050();
