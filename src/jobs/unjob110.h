// Chapter 11: runs its sections in order.
#pragma once

void FORJOB110();
