// Chapter 6: runs its sections in order.
#pragma once

void FORJOB060();
